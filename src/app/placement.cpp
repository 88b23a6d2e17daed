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

// The window is being moved to its kept place: a change of scale on the way is expected.
bool restoring;
// The scale the window was last laid out at.
int currentDpi;

Box toBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT toRect(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }

using MonitorDpiFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// The effective dpi of each monitor comes from shcore.dll (Windows 8.1 and later),
// looked up at run time so that nothing is imported for it. Null where it is missing:
// then every monitor has the screen's dpi.
MonitorDpiFn monitorDpiFunction() {
    return systemFunction<HRESULT WINAPI(HMONITOR, int, UINT*, UINT*)>(L"shcore.dll", "GetDpiForMonitor");
}

struct Enumeration {
    MonitorDpiFn dpiOf;
    std::vector<Monitor> found;
};

std::optional<Monitor> describeMonitor(HMONITOR m, MonitorDpiFn dpiOf) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(m, &mi)) return std::nullopt;
    UINT x = 0, y = 0;
    constexpr int effectiveDpi = 0; // MDT_EFFECTIVE_DPI
    int d = dpiOf && dpiOf(m, effectiveDpi, &x, &y) == S_OK ? static_cast<int>(x) : dpi;
    return Monitor{toBox(mi.rcMonitor), toBox(mi.rcWork), d >= lowestDpi ? d : dpi};
}

BOOL CALLBACK addMonitor(HMONITOR m, HDC, LPRECT, LPARAM data) {
    auto* e = reinterpret_cast<Enumeration*>(data);
    if (auto d = describeMonitor(m, e->dpiOf)) e->found.push_back(*d);
    return TRUE;
}

std::vector<Monitor> monitors() {
    Enumeration e{monitorDpiFunction(), {}};
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&e));
    return e.found;
}

void moveTo(HWND w, const RECT& r) {
    SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

int windowDpi(HWND w) {
    // Looked up at run time, so that the executable still starts where it is missing.
    auto get = systemFunction<decltype(GetDpiForWindow)>(L"user32.dll", "GetDpiForWindow");
    int d = get ? static_cast<int>(get(w)) : 0;
    return d >= lowestDpi ? d : dpi;
}

bool restorePlacement(HWND w) {
    std::string dir = dataDir();
    Restore how;
    if (!dir.empty()) {
        auto text = readFile(joinPath(dir, fileName), smallFileLimit);
        auto kept = text ? parseWindowFile(*text) : std::nullopt;
        if (kept) how = restoreMoves(*kept, monitors());
    }
    restoring = true;
    for (const Box& b : how.moves) moveTo(w, toRect(b));
    restoring = false;
    currentDpi = windowDpi(w);
    return how.maximized;
}

void savePlacement(HWND w) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (fullscreen) wp = savedPlacement;
    else if (!GetWindowPlacement(w, &wp)) return;
    // The restored rectangle is counted from the corner of the work area of the monitor
    // the window is on.
    auto m = describeMonitor(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), nullptr);
    Box r = toBox(wp.rcNormalPosition);
    if (m) r = screenFromWorkspace(r, *m);
    bool maximized = wp.showCmd == SW_SHOWMAXIMIZED ||
                     (wp.showCmd == SW_SHOWMINIMIZED && (wp.flags & WPF_RESTORETOMAXIMIZED));
    std::string dir = dataDir();
    if (dir.empty() || !makeDirs(dir)) return;
    writeNewFile(joinPath(dir, fileName), formatWindowFile({r, maximized, windowDpi(w)}));
}

void dpiChanged(HWND w, int newDpi, const RECT& suggested) {
    if (newDpi < lowestDpi) newDpi = currentDpi ? currentDpi : dpi;
    if (fullscreen) {
        // Full screen keeps covering its monitor; the place it goes back to follows the
        // new scale, as the window itself would have.
        if (currentDpi && currentDpi != newDpi)
            savedPlacement.rcNormalPosition = toRect(scaleBox(toBox(savedPlacement.rcNormalPosition), currentDpi, newDpi));
    } else if (!restoring) {
        // Per-monitor aware: the window takes the rectangle the system suggests for the
        // new scale, and the view follows through WM_SIZE.
        moveTo(w, suggested);
    }
    currentDpi = newDpi;
}
