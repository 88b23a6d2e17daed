#include "colours.h"

Palette paletteFor(bool highContrast, const SystemColours& sys) {
    if (!highContrast)
        return {rgb(255, 255, 255), rgb(0, 0, 0),          rgb(26, 29, 27),   rgb(255, 255, 255),
                rgb(170, 178, 172), rgb(243, 243, 243), rgb(222, 222, 222)};
    return {sys.window, sys.windowText, sys.window, sys.windowText, sys.windowText, sys.buttonFace, sys.windowText};
}
