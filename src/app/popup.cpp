#include "popup.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "appstate.h"
#include "com.h"
#include "placement.h"
#include "popupplace.h"
#include "shell.h"
#include "ui.h"
#include "webaddress.h"
#include "webview.h"
#include "win.h"

namespace {

// One pop-up: its window, the request it answers until that is settled, and its view.
// Kept for the life of the process (its handlers may still be called for it), but
// counted only while its window is open.
struct Popup {
    HWND wnd = nullptr;
    void* args = nullptr;     // the request, with a reference of ours
    void* deferral = nullptr; // holds the request until the view is given
    void* controller = nullptr;
};

// The app's handler for new-window requests, which a pop-up's page makes too.
HandlerFn requestHandler;

std::vector<Popup*> openPopups;

constexpr DWORD popupStyle = WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX;

// Lets the request go on: with the view given to it, or, handled, with no window at all.
void settle(Popup* p, bool handled) {
    if (!p->args) return;
    if (handled) comCall(p->args, slot::newWindow_put_Handled, TRUE);
    if (p->deferral) {
        comCall(p->deferral, slot::deferral_Complete);
        comCall(p->deferral, slot::Release);
    }
    comCall(p->args, slot::Release);
    p->args = p->deferral = nullptr;
}

// A pop-up that cannot have its view: its address goes to the default browser, as it
// would have without pop-ups.
void giveUp(Popup* p) {
    auto uri = p->args ? comString(p->args, slot::newWindow_get_Uri) : std::nullopt;
    if (uri && isWebAddress(*uri) && !appEnding()) openInBrowser(*uri);
    settle(p, true);
    if (p->wnd) DestroyWindow(p->wnd);
}

void resize(Popup* p) {
    if (!p->controller) return;
    RECT r{};
    GetClientRect(p->wnd, &r);
    comCall(p->controller, slot::put_Bounds, r);
}

Popup* popupOf(void* self) { return static_cast<Popup*>(handlerContext(self)); }

intptr_t titleChanged(void* self, void* sender, void*) {
    Popup* p = popupOf(self);
    if (!p->wnd) return S_OK;
    auto title = comString(sender, slot::get_DocumentTitle);
    if (title && !title->empty()) setText(p->wnd, *title);
    return S_OK;
}

// window.close() from the pop-up's page.
intptr_t closeRequested(void* self, void*, void*) {
    if (Popup* p = popupOf(self); p->wnd) DestroyWindow(p->wnd);
    return S_OK;
}

// The pop-up's browser or page ended: it closes, and the app carries on. The app's own
// view deals with the browser's end for itself.
intptr_t processFailed(void* self, void*, void* args) {
    Popup* p = popupOf(self);
    int32_t kind = -1;
    if (p->wnd && comCall(args, slot::failure_get_ProcessFailedKind, &kind) == S_OK &&
        (kind == browserExited || kind == renderExited))
        DestroyWindow(p->wnd);
    return S_OK;
}

intptr_t controllerCreated(void* self, void* error, void* ctl) {
    Popup* p = popupOf(self);
    if (completionFailed(error, ctl)) {
        if (p->wnd) giveUp(p);
        return S_OK;
    }
    // Closed meanwhile: its view is not wanted.
    if (!p->wnd || appEnding()) {
        comCall(ctl, slot::Close);
        return S_OK;
    }
    comCall(ctl, slot::AddRef);
    p->controller = ctl;
    void* view = nullptr;
    comCall(ctl, slot::get_CoreWebView2, &view);
    if (!view) {
        giveUp(p);
        return S_OK;
    }
    resize(p);
    // What the view is set up with comes before it is given to the request.
    void* settings = nullptr;
    if (comCall(view, slot::get_Settings, &settings) == S_OK && settings)
        comCall(settings, slot::put_IsStatusBarEnabled, FALSE);
    int64_t token = 0;
    comCall(view, slot::add_DocumentTitleChanged, newHandler(titleChanged, p), &token);
    comCall(view, slot::add_WindowCloseRequested, newHandler(closeRequested, p), &token);
    comCall(view, slot::add_ProcessFailed, newHandler(processFailed, p), &token);
    // Its own requests for new windows follow the same rule as the app's.
    comCall(view, slot::add_NewWindowRequested, newHandler(requestHandler), &token);
    if (comCall(p->args, slot::newWindow_put_NewWindow, view) != S_OK) {
        giveUp(p);
        return S_OK;
    }
    settle(p, false);
    comCall(ctl, slot::MoveFocus, 0);
    return S_OK;
}

LRESULT CALLBACK popupProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* p = reinterpret_cast<Popup*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!p) return DefWindowProcW(w, msg, wp, lp);
    switch (msg) {
    case WM_DESTROY:
        // A request still waiting for its view gets none: no window opens for it.
        settle(p, true);
        if (p->controller) comCall(p->controller, slot::Close);
        p->controller = nullptr;
        p->wnd = nullptr;
        std::erase(openPopups, p);
        return 0;
    case WM_SIZE:
        resize(p);
        return 0;
    case WM_SETFOCUS:
        if (p->controller) comCall(p->controller, slot::MoveFocus, 0);
        return 0;
    case WM_ACTIVATE: {
        // Into the page on every activation, as the app window does.
        LRESULT r = DefWindowProcW(w, msg, wp, lp);
        if (LOWORD(wp) != WA_INACTIVE && p->controller) comCall(p->controller, slot::MoveFocus, 0);
        return r;
    }
    case WM_DPICHANGED: {
        const RECT& r = *reinterpret_cast<const RECT*>(lp);
        SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// The size the page asked for, if it did.
PageSize askedSize(void* args) {
    PageSize asked;
    void* features = nullptr;
    if (comCall(args, slot::newWindow_get_WindowFeatures, &features) != S_OK || !features) return asked;
    BOOL hasSize = FALSE;
    uint32_t width = 0, height = 0;
    if (comCall(features, slot::features_get_HasSize, &hasSize) == S_OK && hasSize &&
        comCall(features, slot::features_get_Width, &width) == S_OK &&
        comCall(features, slot::features_get_Height, &height) == S_OK)
        asked = {true, width, height};
    comCall(features, slot::Release);
    return asked;
}

Box toBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

bool openPopup(void* args, HandlerFn newWindowRequested) {
    if (static_cast<int>(openPopups.size()) >= mostPopups || !environment || !appWnd) return false;
    requestHandler = newWindowRequested;
    static bool registered;
    if (!registered) registerClass("VLPopup", popupProc, CreateSolidBrush(RGB(11, 13, 12)));
    registered = true;

    RECT owner{}, frame{};
    GetWindowRect(appWnd, &owner);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(appWnd, MONITOR_DEFAULTTONEAREST), &mi)) return false;
    AdjustWindowRectEx(&frame, popupStyle, FALSE, 0);
    Box r = popupRect(toBox(owner), toBox(mi.rcWork), windowDpi(appWnd), askedSize(args), frame.right - frame.left,
                      frame.bottom - frame.top);

    void* deferral = nullptr;
    if (comCall(args, slot::newWindow_GetDeferral, &deferral) != S_OK || !deferral) return false;
    auto* p = new Popup;
    comCall(args, slot::AddRef);
    p->args = args;
    p->deferral = deferral;
    // Owned by the app window: above it, never mirrored, and gone with it.
    p->wnd = CreateWindowExW(0, L"VLPopup", L"Velmora", popupStyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             appWnd, nullptr, hInst, p);
    if (!p->wnd) {
        giveUp(p);
        return true;
    }
    openPopups.push_back(p);
    ShowWindow(p->wnd, SW_SHOW);
    comCall(environment, slot::CreateCoreWebView2Controller, p->wnd, newHandler(controllerCreated, p));
    return true;
}

void closePopups() {
    for (Popup* p : std::vector<Popup*>(openPopups)) DestroyWindow(p->wnd);
}
