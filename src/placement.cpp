#include "placement.h"

#include <optional>
#include <vector>

#include "datadir.h"
#include "fullscreen.h"
#include "paths.h"
#include "ui.h"
#include "win.h"
#include "windowfile.h"

namespace {

constexpr const char* fileName = "window.txt";

Box toBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT toRect(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }

BOOL CALLBACK addWorkArea(HMONITOR m, HDC, LPRECT, LPARAM areas) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(m, &mi)) reinterpret_cast<std::vector<Box>*>(areas)->push_back(toBox(mi.rcWork));
    return TRUE;
}

std::vector<Box> workAreas() {
    std::vector<Box> areas;
    EnumDisplayMonitors(nullptr, nullptr, addWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

void moveTo(HWND w, const RECT& r) {
    SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

int windowDpi(HWND w) {
    // Looked up at run time, so that the executable still starts where it is missing.
    using DpiFn = UINT(WINAPI*)(HWND);
    auto get = reinterpret_cast<DpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    int d = get ? static_cast<int>(get(w)) : 0;
    return d >= lowestDpi ? d : dpi;
}

bool restorePlacement(HWND w, const RECT& standard) {
    std::string dir = dataDir();
    if (dir.empty()) return false;
    auto text = readFile(joinPath(dir, fileName), smallFileLimit);
    auto kept = text ? parseWindowFile(*text) : std::nullopt;
    if (!kept) return false;
    std::vector<Box> areas = workAreas();
    auto there = usableRect(*kept, kept->dpi, areas);
    if (!there) return false;
    // Made on the kept monitor first, so that the dpi read next is that monitor's.
    moveTo(w, toRect(*there));
    int now = windowDpi(w);
    if (now != kept->dpi) {
        there = usableRect(*kept, now, areas);
        if (!there) {
            moveTo(w, standard);
            return false;
        }
        moveTo(w, toRect(*there));
    }
    return kept->maximized;
}

void savePlacement(HWND w) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (fullscreen) wp = savedPlacement;
    else if (!GetWindowPlacement(w, &wp)) return;
    // The restored rectangle is in workspace coordinates, which start at the corner of the
    // monitor's work area rather than of the monitor (they differ by a taskbar at the top
    // or left).
    RECT r = wp.rcNormalPosition;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
        OffsetRect(&r, mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
    bool maximized = wp.showCmd == SW_SHOWMAXIMIZED ||
                     (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED));
    std::string dir = dataDir();
    if (dir.empty() || !makeDirs(dir)) return;
    writeNewFile(joinPath(dir, fileName), formatWindowFile({toBox(r), maximized, windowDpi(w)}));
}
