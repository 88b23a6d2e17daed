#include "offline.h"

#include <windows.h>

#include <string>

#include "appstate.h"
#include "com.h"
#include "lang.h"
#include "offlinepage.h"
#include "reconnect.h"
#include "settings.h"
#include "webview.h"
#include "win.h"

namespace {

constexpr UINT_PTR retryTimer = 3;
// Navigations a newer one replaced, as the runtime reports them.
constexpr int32_t operationCanceled = 14;

bool offline;            // the own page stands in for the service
std::string address;     // what is tried again
uint32_t retryWait;      // the last wait between tries, in seconds
uint32_t second = 1000;   // how long a second of waiting lasts, in ms
// Own pages handed to the view whose navigations have not started yet.
int ownPagesAsked;

std::string source() { return webview ? comString(webview, slot::get_Source).value_or("") : ""; }

void tryNow() {
    if (!offline || appEnding() || !webview) return;
    KillTimer(appWnd, retryTimer);
    ownPagesAsked = 0;
    comCall(webview, slot::Navigate, static_cast<const wchar_t*>(u16(address)));
}

void CALLBACK retryDue(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(appWnd, retryTimer);
    tryNow();
}

void schedule() { SetTimer(appWnd, retryTimer, retryWait * second, retryDue); }

// The own page in the main view; the rule on navigations lets its start go.
void showOwnPage() {
    ownPagesAsked++;
    comCall(webview, slot::NavigateToString, static_cast<const wchar_t*>(u16(offlinePage(curLang, siteHost))));
}

// The address that failed gets the app's page in its place, and a try later.
void failed(const std::string& at) {
    // The own page's origin is about:blank: a failure seen there is of what it stands for.
    if (!at.empty() && at != "about:blank") address = at;
    if (address.empty()) address = homeUrl;
    retryWait = nextRetryWait(offline ? retryWait : 0);
    offline = true;
    showOwnPage();
    schedule();
}

} // namespace

void initReconnect() { second = secondLength(); }

void mainViewNavigated(void* args) {
    BOOL success = FALSE;
    int32_t status = 0;
    if (comCall(args, slot::navigation_get_IsSuccess, &success) != S_OK) return;
    if (!success) comCall(args, slot::navigation_get_WebErrorStatus, &status);
    std::string at = source();
    if (!success && isNetworkError(status)) return failed(at);
    if (!offline) return;
    // The own page has loaded.
    if (success && at == "about:blank") return;
    // A try that a newer navigation cut short: the wait goes on as it was.
    if (!success && status == operationCanceled) return schedule();
    // The service answered (with its page or with an error of its own).
    offline = false;
    retryWait = 0;
    KillTimer(appWnd, retryTimer);
}

void reloadMainView() {
    if (!offline) {
        comCall(webview, slot::Reload);
        return;
    }
    // A try under way ends with it: the next one is due after the wait.
    showOwnPage();
    schedule();
}

bool ownPageStarting() {
    if (ownPagesAsked == 0) return false;
    ownPagesAsked--;
    return true;
}

intptr_t webMessageReceived(void*, void* sender, void* args) {
    if (sender == webview && comString(args, slot::message_TryGetWebMessageAsString) == retryMessage) tryNow();
    return S_OK;
}

void appActivated() { tryNow(); }

void forgetConnection() {
    offline = false;
    ownPagesAsked = 0;
    retryWait = 0;
    KillTimer(appWnd, retryTimer);
}
