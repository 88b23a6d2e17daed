// The installer's colours: its own, or the system's while high contrast is on. No
// Windows header: the choice is tested natively.
#pragma once
#include <cstdint>

// A colour as Windows keeps it (COLORREF): 0x00bbggrr.
using Colour = uint32_t;
constexpr Colour rgb(int r, int g, int b) { return Colour(r) | Colour(g) << 8 | Colour(b) << 16; }

// The system colours the installer follows in high contrast (GetSysColor's COLOR_WINDOW,
// COLOR_WINDOWTEXT, COLOR_BTNFACE and COLOR_BTNTEXT).
struct SystemColours {
    Colour window, windowText, buttonFace, buttonText;
};

// What the installer's windows are drawn with.
struct Palette {
    Colour page, text;         // the window and its controls' background; their texts
    Colour header, name, host; // the wizard's header band; the product name and the host on it
    Colour footer, line;       // the band behind the buttons; the line above it
    bool operator==(const Palette&) const = default;
};

// The installer's own colours, or with high contrast on only the system's: the page and
// the header as windows, the footer as the buttons standing on it, every text and the
// divider in the window text colour, so that each stands out as the user's scheme says.
Palette paletteFor(bool highContrast, const SystemColours& sys);
