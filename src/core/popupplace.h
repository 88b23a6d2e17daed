// Where a pop-up window of the app opens, and how large. Windows-free, so that the rule
// also builds natively.
#pragma once
#include <cstdint>

#include "windowfile.h"

// The size the page asked for (window.open's width and height: the page's area, in
// 96-dpi units), if it asked.
struct PageSize {
    bool given = false;
    uint32_t width = 0, height = 0;
};

// The page's area without a size given, and the least one it may have, in 96-dpi units.
inline constexpr int32_t popupWidth = 500, popupHeight = 650;
inline constexpr int32_t popupMinWidth = 320, popupMinHeight = 240;

// The pop-up's outer rectangle: the page's area (asked for, or the default) scaled to
// dpi and at least the least one, plus the frame (frameWidth and frameHeight: what the
// frame adds at that dpi); no larger than the work area; centred on the owner, then moved
// wholly into the work area.
Box popupRect(const Box& owner, const Box& work, int32_t dpi, const PageSize& asked, int32_t frameWidth,
              int32_t frameHeight);
