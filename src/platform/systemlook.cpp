#include "systemlook.h"

#include <windows.h>

SystemLook systemLook() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    SystemLook look;
    look.highContrast = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
    look.colours = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE),
                    GetSysColor(COLOR_BTNTEXT)};
    return look;
}
