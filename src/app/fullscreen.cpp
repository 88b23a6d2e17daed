/*
 * Fits the view to the window and switches the window between its framed form and a frameless one
 * covering its monitor. F11 and the page's own requests both go through toggleFullscreen, which
 * saves style and placement on the way in and puts them back on the way out. forPage remembers who
 * asked, so that a page ending its full screen does not undo the user's.
 */
#include "fullscreen.h"

#include "appstate.h"
#include "com.h"
#include "webview.h"

bool fullscreen;
LONG_PTR savedStyle;
WINDOWPLACEMENT savedPlacement;

namespace {
constexpr LONG_PTR frameBits = WS_OVERLAPPEDWINDOW; // caption, menu, sizing frame, boxes
// The window is in full screen because the page asked for it, not the user.
bool forPage;
}

void resizeView() {
    // The window can be sized before the controller has arrived; controllerCreated calls this
    // again once it has.
    if (!controller) return;
    RECT r{};
    GetClientRect(appWnd, &r);
    comCall(controller, slot::put_Bounds, r);
}

void toggleFullscreen() {
    forPage = false;
    if (!fullscreen) {
        savedStyle = GetWindowLongPtrW(appWnd, GWL_STYLE);
        // GetWindowPlacement needs the structure's length filled in beforehand.
        savedPlacement.length = sizeof savedPlacement;
        GetWindowPlacement(appWnd, &savedPlacement);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(appWnd, MONITOR_DEFAULTTONEAREST), &mi);
        SetWindowLongPtrW(appWnd, GWL_STYLE, savedStyle & ~frameBits);
        const RECT& m = mi.rcMonitor;
        SetWindowPos(appWnd, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        fullscreen = true;
    } else {
        SetWindowLongPtrW(appWnd, GWL_STYLE, savedStyle | frameBits);
        SetWindowPlacement(appWnd, &savedPlacement);
        // Moves and sizes nothing: SWP_FRAMECHANGED makes the restored style take effect on the
        // frame.
        SetWindowPos(appWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        fullscreen = false;
    }
    resizeView();
}

intptr_t acceleratorKeyPressed(void*, void*, void* args) {
    int32_t kind = 0;
    uint32_t key = 0;
    comCall(args, slot::key_get_KeyEventKind, &kind);
    comCall(args, slot::key_get_VirtualKey, &key);
    if (key != VK_F11) return S_OK;
    if (kind == keyDown || kind == systemKeyDown) toggleFullscreen();
    comCall(args, slot::key_put_Handled, TRUE);
    return S_OK;
}

intptr_t fullscreenElementChanged(void*, void* sender, void*) {
    BOOL element = FALSE;
    if (sender != webview || comCall(sender, slot::get_ContainsFullScreenElement, &element) != S_OK) return S_OK;
    if (element && !fullscreen) {
        toggleFullscreen();
        // Must follow the toggle, which clears the flag.
        forPage = true;
    } else if (!element && fullscreen && forPage) {
        toggleFullscreen();
    }
    return S_OK;
}
