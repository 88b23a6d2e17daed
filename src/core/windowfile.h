// Where the app window was left, as window.txt in the data folder keeps it, and whether a
// kept place can be used on the screens there are now. No Windows header, so that the
// rules also build natively (sanitizers, fuzzing).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A rectangle in screen pixels; right and bottom lie just outside it, as in Win32.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

// The window's restored rectangle (what it shows when neither minimised nor maximised),
// whether it was maximised, and the dpi of its monitor when it was kept.
struct WindowFile {
    Box rect;
    bool maximized = false;
    int32_t dpi = 96;
    bool operator==(const WindowFile&) const = default;
};

// Coordinates are kept within what Win32 itself can place a window at; a dpi, within
// what a monitor reports (100 % to 1000 %).
inline constexpr int32_t farthestCoordinate = 32767;
inline constexpr int32_t lowestDpi = 96, highestDpi = 960;

// "left top right bottom maximized dpi": decimal integers, one blank between them, no
// line end; maximized is 0 or 1.
std::string formatWindowFile(const WindowFile& w);
// Exactly what formatWindowFile writes (white space at both ends ignored): six integers
// without a plus sign or leading zeros, the rectangle not empty and within the
// coordinate limits, maximized 0 or 1, the dpi within its limits. Nothing otherwise.
std::optional<WindowFile> parseWindowFile(std::string_view text);

// The same rectangle at another dpi: its top left corner stays, its width and height are
// scaled (truncated toward zero).
Box scaleBox(const Box& b, int32_t fromDpi, int32_t toDpi);
// The kept rectangle as it is to be used at dpiNow: scaled from the dpi it was kept at,
// at least 320 × 240 at 96 dpi, and overlapping one of the work areas by at least
// 100 × 50 pixels. Nothing when it is not usable so.
std::optional<Box> usableRect(const WindowFile& kept, int32_t dpiNow, const std::vector<Box>& workAreas);

// A monitor as the system reports it: the whole of it, its work area (without the
// taskbar) and its scale as a dpi.
struct Monitor {
    Box rect, work;
    int32_t dpi = 96;
};

// How a kept place is brought back. The window, made at its standard place on the main
// monitor, is first moved onto the monitor it was kept on, then given its rectangle at
// that monitor's scale: the change of scale happens on the first move, so the second
// one is already at the right scale and the window opens at exactly its kept size.
// No moves: the standard place.
struct Restore {
    std::vector<Box> moves; // in order, in screen pixels
    bool maximized = false;
};
// The monitor the kept rectangle overlapped most (as Windows decides a window's
// monitor) is the one it goes back to, scaled to that monitor's dpi should the scale
// there have changed; usable as usableRect says. A kept monitor that is gone gives no
// moves.
Restore restoreMoves(const WindowFile& kept, const std::vector<Monitor>& monitors);
// A restored rectangle as the window's placement gives it, in workspace coordinates
// (counted from the corner of its monitor's work area, which differs from the monitor's
// corner by a taskbar at the top or left), turned into screen pixels with that monitor.
Box screenFromWorkspace(const Box& r, const Monitor& windowMonitor);
