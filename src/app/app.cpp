#include "app.h"

#include <objbase.h>

#include <algorithm>

#include "com.h"
#include "datadir.h"
#include "discovery.h"
#include "runtimeoptions.h"
#include "fallback.h"
#include "fullscreen.h"
#include "hang.h"
#include "install.h"
#include "instance.h"
#include "lang.h"
#include "offline.h"
#include "paths.h"
#include "placement.h"
#include "popup.h"
#include "settings.h"
#include "shell.h"
#include "ui.h"
#include "update.h"
#include "webaddress.h"
#include "webview.h"
#include "win.h"
#include "zoom.h"

namespace {

using EntryFn = intptr_t (*)(intptr_t, intptr_t, const wchar_t*, void*, void*);
// A start the runtime accepted must produce a controller within this time.
constexpr UINT startPatience = 30000;
UINT_PTR startTimer;
// The window has been shown: only then is there a place worth keeping.
bool appShown;
std::vector<uint64_t> rendererExits, browserExits;
// The current view's renderer hang, and the timer (on appWnd) that looks at it when its
// reload may fall due.
Hang hang;
constexpr UINT_PTR hangTimer = 2;
// The moments of the opens in the default browser that the main view's navigations made.
std::vector<uint64_t> browserOpens;
// The language the runtime tells the service, from the installation's marker.
std::string language;
// The runtime's entry point as last loaded, and whether its start in progress was given
// the options: a runtime that cannot be shown to take them (the real one may refuse what
// it does not know) is started once more without them before any fallback.
EntryFn entry;
bool withOptions;

void CALLBACK startTimedOut(HWND, UINT, UINT_PTR, DWORD) {
    if (!appEnding()) fallBack();
}

// Calls the runtime's entry point for the data folder with these options (or none); true
// when it took the start. A runtime that accepts but never calls back would leave the
// window blank for good: the deadline is armed before the call, which may complete the
// whole start before it returns.
bool callEntry(void* options) {
    withOptions = options != nullptr;
    startTimer = SetTimer(appWnd, 1, startPatience, startTimedOut);
    return static_cast<uint32_t>(entry(1, 0, u16(dataDir()), options, newHandler(envCreated))) == 0;
}

// The start again, without options; false when the fallback has taken over.
bool startWithoutOptions() {
    if (callEntry(nullptr)) return true;
    fallBack();
    return false;
}

// Loads the runtime's library at `dll` and starts it for appWnd; the environment and
// then the controller arrive through their handlers. False when the fallback has taken
// over.
bool startRuntime(const std::string& dll) {
    // The runtime's library may bring companions from its own folder; nothing else
    // beyond the system folder is searched.
    constexpr DWORD search = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    HMODULE lib = dll.empty() ? nullptr : LoadLibraryExW(u16(dll), nullptr, search);
    entry = nullptr;
    if (lib) entry = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(lib, runtimeEntry)));
    if (!entry) {
        fallBack();
        return false;
    }
    return callEntry(runtimeOptions(language, runtimeVersionOf(dll))) || startWithoutOptions();
}

// Every object of the runtime went with its browser: start afresh in the same window,
// with the runtime looked for again, since an update may have removed the version in use.
void restartRuntime() {
    closePopups();
    forgetConnection();
    comCall(controller, slot::Close);
    controller = webview = environment = nullptr;
    hang = {};
    KillTimer(appWnd, hangTimer);
    startRuntime(webview2Dll());
}

void CALLBACK hangChecked(HWND, UINT, UINT_PTR, DWORD);

// Reloads a hang that has gone on long enough, and looks again when it may.
void checkHang() {
    uint64_t now = GetTickCount64();
    if (hangReloadDue(hang, now)) reloadMainView();
    if (auto wait = hangNextCheck(hang, now)) SetTimer(appWnd, hangTimer, static_cast<UINT>(*wait), hangChecked);
    else KillTimer(appWnd, hangTimer);
}

void CALLBACK hangChecked(HWND, UINT, UINT_PTR, DWORD) {
    if (!appEnding() && webview) checkHang();
}

// Saved passwords and general autofill, where the runtime has those settings: it keeps
// password saving off unless the host turns it on. An older runtime goes without.
void offerSavedPasswords(void* settings) {
    void* newer = nullptr;
    if (comCall(settings, slot::QueryInterface, &iidSettings4, &newer) != S_OK || !newer) return;
    comCall(newer, slot::put_IsPasswordAutosaveEnabled, TRUE);
    comCall(newer, slot::put_IsGeneralAutofillEnabled, TRUE);
}

} // namespace

bool failedTooOften(std::vector<uint64_t>& times, uint64_t now, size_t limit) {
    std::erase_if(times, [&](uint64_t t) { return now - t >= 60000; });
    times.push_back(now);
    return times.size() >= limit;
}

intptr_t envCreated(void*, void* error, void* env) {
    if (appEnding()) return S_OK; // too late: no controller for a window that is going
    if (completionFailed(error, env)) {
        // Started again without the options, which falls back itself when that fails too.
        if (withOptions) startWithoutOptions();
        else fallBack();
        return S_OK;
    }
    // Kept for pop-ups, whose views come from it too.
    comCall(env, slot::AddRef);
    environment = env;
    comCall(env, slot::CreateCoreWebView2Controller, appWnd, newHandler(controllerCreated));
    return S_OK;
}

intptr_t controllerCreated(void*, void* error, void* ctl) {
    if (appEnding()) return S_OK;
    if (completionFailed(error, ctl)) {
        fallBack();
        return S_OK;
    }
    KillTimer(appWnd, startTimer);
    comCall(ctl, slot::AddRef);
    controller = ctl;
    void* view = nullptr;
    comCall(controller, slot::get_CoreWebView2, &view);
    webview = view;
    resizeView();
    int64_t token = 0; // registrations are never removed
    if (webview) {
        void* settings = nullptr;
        if (comCall(webview, slot::get_Settings, &settings) == S_OK && settings) {
            comCall(settings, slot::put_IsStatusBarEnabled, FALSE);
            offerSavedPasswords(settings);
        }
        // Before the first navigation, which the rule sees too.
        comCall(webview, slot::add_NavigationStarting, newHandler(navigationStarting), &token);
        comCall(webview, slot::add_NewWindowRequested, newHandler(newWindowRequested), &token);
        comCall(webview, slot::add_DocumentTitleChanged, newHandler(titleChanged), &token);
        comCall(webview, slot::Navigate, static_cast<const wchar_t*>(u16(homeUrl)));
    }
    applyZoom();
    comCall(controller, slot::add_ZoomFactorChanged, newHandler(zoomChanged), &token);
    comCall(controller, slot::add_AcceleratorKeyPressed, newHandler(acceleratorKeyPressed), &token);
    if (webview) {
        comCall(webview, slot::add_NavigationCompleted, newHandler(viewNavigated), &token);
        comCall(webview, slot::add_ProcessFailed, newHandler(processFailed), &token);
        comCall(webview, slot::add_WebMessageReceived, newHandler(webMessageReceived), &token);
        comCall(webview, slot::add_ContainsFullScreenElementChanged, newHandler(fullscreenElementChanged), &token);
    }
    comCall(controller, slot::MoveFocus, 0);
    return S_OK;
}

intptr_t navigationStarting(void*, void*, void* args) {
    // Every main view's, the current one or one given up, since a stranger's page would
    // be shown in either.
    if (ownPageStarting()) return S_OK;
    auto uri = comString(args, slot::navStarting_get_Uri);
    if (uri && staysInApp(*uri, homeUrl, siteHost, popupHosts)) return S_OK;
    comCall(args, slot::navStarting_put_Cancel, TRUE);
    // Other schemes could start any program registered for them.
    if (uri && isWebAddress(*uri) && !appEnding() && mayOpenInBrowser(browserOpens, GetTickCount64()))
        openInBrowser(*uri);
    return S_OK;
}

intptr_t newWindowRequested(void*, void*, void* args) {
    // A window a script opened by itself goes nowhere: only the user's own click may
    // reach the browser or a pop-up.
    BOOL byUser = FALSE;
    comCall(args, slot::newWindow_get_IsUserInitiated, &byUser);
    auto uri = byUser ? comString(args, slot::newWindow_get_Uri) : std::nullopt;
    if (uri && !appEnding()) {
        const std::string& address = *uri;
        // A page of the hosts the build names gets a window of the app, on its profile.
        if (opensInPopup(address, popupHosts) && openPopup(args, newWindowRequested)) return S_OK;
        // Other schemes could start any program registered for them.
        if (isWebAddress(address)) openInBrowser(address);
    }
    comCall(args, slot::newWindow_put_Handled, TRUE);
    return S_OK;
}

intptr_t titleChanged(void*, void* sender, void*) {
    if (appEnding()) return S_OK;
    auto title = comString(sender, slot::get_DocumentTitle);
    if (title && !title->empty()) setText(appWnd, *title);
    return S_OK;
}

intptr_t viewNavigated(void* self, void* sender, void* args) {
    if (appEnding()) return S_OK;
    if (sender == webview) {
        hangEnded(hang);
        KillTimer(appWnd, hangTimer);
        mainViewNavigated(args);
        updatePageLoaded();
    }
    return navigationCompleted(self, sender, args);
}

intptr_t processFailed(void*, void* sender, void* args) {
    // Only the current view's failures count: one from a start since replaced, or
    // arriving while a restart is under way, concerns objects already given up.
    if (appEnding() || !webview || sender != webview) return S_OK;
    int32_t kind = -1;
    if (comCall(args, slot::failure_get_ProcessFailedKind, &kind) != S_OK) return S_OK;
    uint64_t now = GetTickCount64();
    if (kind == browserExited) {
        if (failedTooOften(browserExits, now, 2)) fallBack();
        else restartRuntime();
    } else if (kind == renderExited) {
        if (failedTooOften(rendererExits, now, 3)) fallBack();
        else reloadMainView();
    } else if (kind == renderUnresponsive) {
        // Reported again and again until the page answers: one hang, never a failure.
        hangReported(hang, now);
        checkHang();
    }
    return S_OK;
}

LRESULT CALLBACK appProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DESTROY:
        closing = true;
        publishWindow(nullptr);
        // A window the fallback closes was never the user's to place.
        if (appShown && !fellBack) savePlacement(w);
        if (controller) comCall(controller, slot::Close);
        updateAtClose();
        PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        updateSessionEnding();
        return TRUE;
    case WM_ENDSESSION:
        // The session ends without destroying the window: keep its place now.
        if (wp) updateSessionEnding();
        if (wp && appShown && !fellBack) savePlacement(w);
        return 0;
    case WM_SIZE:
        resizeView();
        return 0;
    case WM_SETFOCUS:
        if (controller) comCall(controller, slot::MoveFocus, 0);
        return 0;
    case WM_ACTIVATE: {
        if (LOWORD(wp) == WA_INACTIVE) break;
        appActivated();
        // The keyboard goes into the page on every activation (Alt+Tab, the taskbar), not
        // only when the window itself gains the focus: with the focus already on the
        // window, or in the view's own windows, no WM_SETFOCUS comes, and the keyboard
        // and a screen reader would stay outside the page.
        LRESULT r = DefWindowProcW(w, msg, wp, lp);
        if (controller) comCall(controller, slot::MoveFocus, 0);
        return r;
    }
    case WM_KEYDOWN:
        if (wp == VK_F11) {
            toggleFullscreen();
            return 0;
        }
        break;
    case WM_DPICHANGED:
        dpiChanged(w, LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case msgActivate:
        // A later start of the app asked for this window instead of opening its own.
        if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
        SetForegroundWindow(w);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void runApp() {
    std::string data = dataDir();
    // First: a later start only brings the running app forward, with nothing else begun.
    if (!data.empty() && !claimInstance(data)) return;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The runtime keeps its profile in the data folder; without one it cannot run.
    if (data.empty()) {
        launchApp();
        return;
    }
    // An update the last close could not install goes first, before any window.
    if (updateAtStart()) return;
    // The installation's language as the marker names it; none when it names none.
    auto marker = readMarker(std::string(dirName(exePath())));
    language = languageTag(marker.value_or(""));
    initReconnect();
    std::string dll = webview2Dll();
    if (dll.empty()) {
        launchApp();
        return;
    }
    initUI();
    registerClass("VLApp", appProc, CreateSolidBrush(RGB(11, 13, 12)));

    // The whole frame, capped to leave a margin on small screens, centred; or where the
    // user left it.
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    int width = std::min(dpi * 1200 / 96, cx - 40), height = std::min(dpi * 840 / 96, cy - 80);
    appWnd = CreateWindowExW(0, L"VLApp", L"Velmora", WS_OVERLAPPEDWINDOW, (cx - width) / 2, (cy - height) / 2, width,
                             height, nullptr, nullptr, hInst, nullptr);
    bool maximized = restorePlacement(appWnd);
    ShowWindow(appWnd, maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(appWnd);
    appShown = true;
    publishWindow(appWnd);

    if (!startRuntime(dll)) return;
    MSG m;
    while (static_cast<int>(GetMessageW(&m, nullptr, 0, 0)) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}
