// The installer's colours for high contrast on and off and the system's schemes.
#include <gtest/gtest.h>

#include "colours.h"

namespace {

const SystemColours black{rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255)};
const SystemColours white{rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0)};
// Each of the four its own, so that a colour taken from the wrong one shows.
const SystemColours apart{rgb(1, 2, 3), rgb(250, 251, 252), rgb(40, 50, 60), rgb(200, 210, 220)};

const Palette own{rgb(255, 255, 255), rgb(0, 0, 0),       rgb(26, 29, 27),   rgb(255, 255, 255),
                  rgb(170, 178, 172), rgb(243, 243, 243), rgb(222, 222, 222)};

TEST(Colours, HighContrastTakesTheSystemsOthersTheInstallersOwn) {
    struct Case { const char* label; bool on; SystemColours sys; Palette want; };
    const Case cases[] = {
        // Off: the same whatever the scheme.
        {"off_black", false, black, own},
        {"off_white", false, white, own},
        {"off_apart", false, apart, own},
        {"on_black", true, black, {rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255),
                                   rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255)}},
        {"on_white", true, white, {rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0),
                                   rgb(0, 0, 0), rgb(255, 255, 255), rgb(0, 0, 0)}},
        // Page and header as windows, the footer as the buttons on it, texts and divider
        // in the window text.
        {"on_apart", true, apart, {apart.window, apart.windowText, apart.window, apart.windowText,
                                   apart.windowText, apart.buttonFace, apart.windowText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(paletteFor(c.on, c.sys), c.want);
    }
}

TEST(Colours, HighContrastTextsStandOutFromWhatTheyStandOn) {
    for (const SystemColours& sys : {black, white, apart}) {
        const Palette p = paletteFor(true, sys);
        EXPECT_NE(p.text, p.page);
        EXPECT_NE(p.name, p.header);
        EXPECT_NE(p.host, p.header);
        EXPECT_NE(p.line, p.footer);
    }
}

TEST(Colours, RgbIsColorrefOrder) {
    EXPECT_EQ(rgb(0x12, 0x34, 0x56), 0x563412u);
}

} // namespace
