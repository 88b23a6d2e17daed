// The system's look in the executable the high-contrast tests and pictures run, since
// Wine cannot turn high contrast on: on, with the system's colours (the prefix's scheme),
// unless the file named by VELMORA_TEST_LOOK says otherwise. Read at each call, so that
// a test changes the look under a running installer: "off", or "on" and four colours
// as six hex digits rrggbb (window, window text, button face, button text).
#include <cstdio>
#include <cstring>

#include "systemlook.h"
#include "win.h"

#include <windows.h>

SystemLook systemLook() {
    SystemLook look;
    look.highContrast = true;
    look.colours = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE),
                    GetSysColor(COLOR_BTNTEXT)};
    const std::string path = envVar("VELMORA_TEST_LOOK");
    if (path.empty()) return look;
    auto text = readFile(path);
    if (!text) return look;
    char mode[4] = {};
    unsigned c[4] = {};
    int n = sscanf(text->c_str(), "%3s %x %x %x %x", mode, &c[0], &c[1], &c[2], &c[3]);
    look.highContrast = n >= 1 && strcmp(mode, "on") == 0;
    auto colour = [](unsigned v) { return rgb(v >> 16 & 255, v >> 8 & 255, v & 255); };
    if (n == 5) look.colours = {colour(c[0]), colour(c[1]), colour(c[2]), colour(c[3])};
    return look;
}
