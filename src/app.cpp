/*
 * Shows the home page in a web view that arrives through a chain of callbacks. runApp makes the
 * window and calls the runtime's entry point with envCreated, which asks for a controller;
 * controllerCreated keeps it, registers the event handlers and navigates to homeUrl. Without a
 * runtime or data folder, runApp calls launchApp before any window exists; a start that fails
 * later goes through fallBack, which also has the window to close.
 */
#include "app.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>

#include "com.h"
#include "datadir.h"
#include "discovery.h"
#include "fallback.h"
#include "fullscreen.h"
#include "settings.h"
#include "strutil.h"
#include "ui.h"
#include "webview.h"
#include "win.h"
#include "zoom.h"

HWND appWnd;
void* controller;
void* webview;

namespace {

// The error is a 32-bit HRESULT passed in a pointer-sized argument, so only its low half is
// compared. A null object counts as a failure even when the error is zero.
bool failed(void* error, void* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(error)) != 0 || !object; }

} // namespace

intptr_t envCreated(void*, void* error, void* environment) {
    if (failed(error, environment)) {
        fallBack();
        return S_OK;
    }
    comCall(environment, slot::CreateCoreWebView2Controller, appWnd, newHandler(controllerCreated));
    return S_OK;
}

intptr_t controllerCreated(void*, void* error, void* ctl) {
    if (failed(error, ctl)) {
        fallBack();
        return S_OK;
    }
    // The argument is only lent for the length of this call, so a reference is taken before the
    // pointer is kept in the global.
    comCall(ctl, slot::AddRef);
    controller = ctl;
    void* view = nullptr;
    comCall(controller, slot::get_CoreWebView2, &view);
    webview = view;
    resizeView();
    int64_t token = 0; // registrations are never removed
    if (webview) {
        void* settings = nullptr;
        if (comCall(webview, slot::get_Settings, &settings) == S_OK && settings)
            comCall(settings, slot::put_IsStatusBarEnabled, FALSE);
        // Both handlers are in place before Navigate, so that the first page's title and window
        // requests reach them too.
        comCall(webview, slot::add_NewWindowRequested, newHandler(newWindowRequested), &token);
        comCall(webview, slot::add_DocumentTitleChanged, newHandler(titleChanged), &token);
        comCall(webview, slot::Navigate, static_cast<const wchar_t*>(u16(homeUrl)));
    }
    applyZoom();
    comCall(controller, slot::add_ZoomFactorChanged, newHandler(zoomChanged), &token);
    comCall(controller, slot::add_AcceleratorKeyPressed, newHandler(acceleratorKeyPressed), &token);
    if (webview) comCall(webview, slot::add_NavigationCompleted, newHandler(navigationCompleted), &token);
    comCall(controller, slot::MoveFocus, 0);
    return S_OK;
}

intptr_t newWindowRequested(void*, void*, void* args) {
    wchar_t* uri = nullptr;
    if (comCall(args, slot::newWindow_get_Uri, &uri) == S_OK && uri) {
        std::string address = wstr(uri);
        CoTaskMemFree(uri);
        // Other schemes could start any program registered for them.
        if (isWebAddress(address)) ShellExecuteW(nullptr, L"open", u16(address), nullptr, nullptr, SW_SHOWNORMAL);
    }
    // Set for refused addresses as well: an unhandled request would make the runtime open a window
    // of its own.
    comCall(args, slot::newWindow_put_Handled, TRUE);
    return S_OK;
}

intptr_t titleChanged(void*, void* sender, void*) {
    wchar_t* title = nullptr;
    if (comCall(sender, slot::get_DocumentTitle, &title) != S_OK || !title) return S_OK;
    std::string text = wstr(title);
    // An empty title leaves the caption as it was.
    if (!text.empty()) setText(appWnd, text);
    CoTaskMemFree(title);
    return S_OK;
}

void runApp() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string dll = webview2Dll();
    // The runtime keeps its profile in the data folder; without one it cannot run.
    if (dll.empty() || dataDir().empty()) {
        launchApp();
        return;
    }
    initUI();
    registerClass("VLApp", appProc, CreateSolidBrush(RGB(11, 13, 12)));

    // The whole frame, capped to leave a margin on small screens, centred.
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // At 144 dpi on a 1920 by 1080 screen the width is min(1800, 1880) = 1800 and the height
    // min(1260, 1000) = 1000.
    int width = std::min(dpi * 1200 / 96, cx - 40), height = std::min(dpi * 840 / 96, cy - 80);
    appWnd = CreateWindowExW(0, L"VLApp", L"Velmora", WS_OVERLAPPEDWINDOW, (cx - width) / 2, (cy - height) / 2,
                             width, height, nullptr, nullptr, hInst, nullptr);
    ShowWindow(appWnd, SW_SHOW);
    UpdateWindow(appWnd);

    // The runtime's library may bring companions from its own folder; nothing else
    // beyond the system folder is searched.
    HMODULE lib = LoadLibraryExW(u16(dll), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    using EntryFn = intptr_t (*)(intptr_t, intptr_t, const wchar_t*, void*, void*);
    auto entry = lib ? reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(lib, runtimeEntry))) : nullptr;
    if (!entry) {
        fallBack();
        return;
    }
    intptr_t result = entry(1, 0, u16(dataDir()), nullptr, newHandler(envCreated));
    // Zero only means that the start was accepted; whether an environment came of it is told to
    // envCreated.
    if (static_cast<uint32_t>(result) != 0) {
        fallBack();
        return;
    }
    MSG m;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop.
    while (static_cast<int>(GetMessageW(&m, nullptr, 0, 0)) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}
