// The app's window stays on the service: a top-level navigation of its view to another
// host (a link, a redirect leg or a script) is cancelled and the page stays; a web
// address among them goes to the default browser, at most three in ten seconds, and
// anything else nowhere. The service's hosts, their subdomains and the pop-up hosts
// stay in the window; the app's own offline page is never cancelled, whatever address
// the runtime gives it; a window a script opens goes nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "checks.h"
#include "installedapp.h"
#include "lang_order.h"
#include "runtime.h"
#include "settings.h"

using namespace drv;
using namespace installed;

namespace {

// Everything the app handed to the default browser has reached it: the winebrowser.exe
// that Wine starts for each hand-over (every one started before its handler returned)
// ends once the browser has the address.
testing::AssertionResult allHandedOver(const Running& app) {
    return waitFor(
        [&] {
            auto kids = childProcesses(app.proc.pid);
            return std::find(kids.begin(), kids.end(), L"winebrowser.exe") == kids.end();
        },
        [&] { return describeChildren(app.proc) + "; default browser log: " + lastLines(defaultBrowserLog()); });
}

// How the stand-in saw a navigation end: cancelled by the app, or gone on.
bool cancelled(const std::string& address) { return rt::count(runtime, "navigation to " + address + " cancelled") == 1; }
bool wentOn(const std::string& address) { return rt::count(runtime, "navigation to " + address + " goes on") == 1; }

// Each kind of start (a link the user clicked, a redirect leg, a script's navigation) to
// each kind of address, in the release build and in the one that names the pop-up hosts
// accounts.velmora.example and *.id.example: the service's hosts and those stay, every
// other is cancelled, and the web addresses among those reach the browser, each once.
TEST(AppNavigation, OnlyTheServicesHostsStayInTheWindow) {
    struct Case {
        const char* address;
        const char* how; // "" for a script's navigation
        bool stays, staysWithPopups;
    };
    const Case cases[] = {
        {"https://velmora.example/account", " user", true, true},
        {"https://velmora.example/after-sign-in", " redirect", true, true},
        {"https://www.velmora.example/x?y=1", "", true, true},
        {"https://a.b.velmora.example:8443/", " user redirect", true, true},
        {"https://accounts.velmora.example/signin", "", true, true}, // a pop-up host below the site
        {"https://sso.id.example/signin", "", false, true},         // a pop-up host of its own
        {"https://evil.example/", " user", false, false},
        {"http://evil.example/redirected", " redirect", false, false},
        // Other schemes.
        {"mailto:someone@velmora.example", " user", false, false},
        {"file:///C:/windows/win.ini", " redirect", false, false},
        {"ms-settings:display", "", false, false},
        {"about:blank", "", false, false},
        {"data:text/html,<p>hi</p>", "", false, false},
        {"HTTPS://velmora.example/", " user", false, false},
    };
    for (bool popups : {false, true}) {
        SCOPED_TRACE(popups ? "with pop-up hosts" : "release build");
        installApp("", "kmr", popups ? velmoraPopupsExe() : velmoraExe());
        const size_t opened = defaultBrowserLog().size();
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        // The app's own first navigation, to its home page, went on.
        ASSERT_TRUE(waitFor([] { return wentOn(homeUrl); }, seenApp(app)));
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "title Velmora home"));
        std::vector<std::string> toBrowser;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.address) + c.how);
            const bool stays = popups ? c.staysWithPopups : c.stays;
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, std::string("navstart ") + c.address + c.how));
            EXPECT_EQ(wentOn(c.address), stays);
            EXPECT_EQ(cancelled(c.address), !stays);
            if (!stays && std::string_view(c.address).starts_with("http")) toBrowser.push_back(c.address);
        }
        ASSERT_LE(toBrowser.size(), 3u) << "more than the browser may get at once";
        ASSERT_TRUE(allHandedOver(app));
        auto got = defaultBrowserLog();
        got.erase(got.begin(), got.begin() + opened);
        std::sort(got.begin(), got.end()); // each is handed over on its own: any order
        std::sort(toBrowser.begin(), toBrowser.end());
        EXPECT_EQ(got, toBrowser);
        // The page stayed, in the one window there is.
        EXPECT_EQ(text(app.wnd), L"Velmora home");
        EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
        EXPECT_TRUE(topWindows(app.proc.pid, L"VLPopup").empty());
        closeApp(app);
        EXPECT_FALSE(exists(chrome + L".log"));
    }
}

// A page that navigates away again and again (each leg of a redirect chain, or a script
// in a loop): every one is cancelled, and only the first three reach the browser.
TEST(AppNavigation, AtMostThreeReachTheBrowserInTenSeconds) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    // The service's host over plain http, and hosts made to look like the service's.
    const std::string legs[] = {"http://velmora.example/1", "https://evilvelmora.example/2",
                                "https://velmora.example.evil.example/3", "https://evil.example/4",
                                "https://evil.example/5"};
    const auto first = std::chrono::steady_clock::now();
    for (const std::string& leg : legs) ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navstart " + leg + " redirect"));
    // What is shown here needs the five within one span of ten seconds.
    ASSERT_LT(std::chrono::steady_clock::now() - first, std::chrono::seconds(10)) << "the five came too slowly";
    for (const std::string& leg : legs) EXPECT_TRUE(cancelled(leg)) << leg;
    ASSERT_TRUE(allHandedOver(app));
    auto got = defaultBrowserLog();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{legs[0], legs[1], legs[2]}));
    closeApp(app);
}

// The own page loads whatever address the runtime reports for it, even one the rule
// would refuse, also again after its renderer ended; that leave is for the own page alone: a page's navigation to the same
// address afterwards is cancelled (the web address among them reaching the browser), and
// the try that follows goes on to the service.
TEST(AppNavigation, TheOwnOfflinePageIsNeverCancelled) {
    const Lang& kurmanji = langAt(2);
    for (const char* reported : {"about:blank", "data:text/html;charset=utf-8;base64,PGh0bWw+", "https://evil.example/"}) {
        SCOPED_TRACE(reported);
        installApp(std::string("ownpage=") + reported, "kmr", velmoraWaitsExe());
        Running app = runApp({{L"VELMORA_TEST_SECOND_MS", L"60000"}}); // no try but those asked for
        ASSERT_TRUE(app.wnd);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed 12"));
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "page loaded in webview") == 1; }, seenApp(app)));
        EXPECT_TRUE(wentOn(reported));
        EXPECT_TRUE(waitFor([&] { return text(app.wnd) == widen(kurmanji.OfflineTitle); }, seenApp(app)));
        // Its renderer ends: the page is handed over again, not reloaded, since a reload
        // would start with that address once more.
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "failed 1"));
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "page loaded in webview") == 2; }, seenApp(app)));
        EXPECT_EQ(rt::count(runtime, "webview.Reload"), 0);
        EXPECT_EQ(rt::count(runtime, std::string("navigation to ") + reported + " goes on"), 2);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, std::string("navstart ") + reported));
        EXPECT_TRUE(cancelled(reported));
        // The page's button: the try goes on.
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "message retry"));
        EXPECT_TRUE(waitFor([] { return rt::count(runtime, std::string("navigation to ") + homeUrl + " goes on") >= 2; },
                            seenApp(app)));
        ASSERT_TRUE(allHandedOver(app));
        closeApp(app);
    }
    EXPECT_EQ(defaultBrowserLog(), std::vector<std::string>{"https://evil.example/"});
}

// A window that a script asks for by itself opens nowhere, whatever its host: not in the
// browser, not as a pop-up, also from a pop-up's page; the user's own request still does.
TEST(AppNavigation, AScriptMadeNewWindowGoesNowhere) {
    installApp("", "kmr", velmoraPopupsExe());
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const char* addresses[] = {"https://accounts.velmora.example/signin 600 400", "https://evil.example/",
                               "https://velmora.example/help", "https://sso.id.example/",
                               "mailto:someone@velmora.example"};
    for (const char* address : addresses) ASSERT_TRUE(rt::fire(app.proc.pid, runtime, std::string("newwindow-script ") + address));
    EXPECT_EQ(rt::count(runtime, "new window handled"), int(std::size(addresses)));
    EXPECT_EQ(rt::count(runtime, "newwindow.get_Uri"), 0);
    EXPECT_TRUE(topWindows(app.proc.pid, L"VLPopup").empty());

    // The user's sign-in opens its pop-up, whose page's script-made window goes nowhere
    // either, while the user's click there still reaches the browser.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow https://accounts.velmora.example/signin"));
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "new window in webview2") == 1; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 newwindow-script https://evil.example/from-popup"));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 newwindow-script https://accounts.velmora.example/again"));
    EXPECT_EQ(rt::count(runtime, "new window handled"), int(std::size(addresses)) + 2);
    EXPECT_EQ(topWindows(app.proc.pid, L"VLPopup").size(), 1u);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 newwindow https://velmora.example/terms"));
    ASSERT_TRUE(allHandedOver(app));
    EXPECT_EQ(defaultBrowserLog(), std::vector<std::string>{"https://velmora.example/terms"});
    EXPECT_EQ(rt::count(runtime, "new window opened by the runtime"), 0);
    closeApp(app);
}

} // namespace
