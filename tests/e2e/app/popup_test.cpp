// Pop-ups in the app, in a build that names accounts.velmora.example: a sign-in page
// opened from the service's page gets a window of the app, owned by it, with a view
// from the app's own environment handed to the request before it goes on; it closes
// itself; other hosts still go to the browser; at most four at once; its failures close
// it and leave the app as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "checks.h"
#include "installedapp.h"
#include "runtime.h"
#include "settings.h"

using namespace drv;
using namespace installed;

namespace {

const std::string signIn = "https://accounts.velmora.example/signin?return=https%3A%2F%2Fvelmora.example%2Fhome";

std::vector<HWND> popupsOf(const Running& app) { return topWindows(app.proc.pid, L"VLPopup"); }

std::vector<HWND> shownPopups(const Running& app) {
    auto all = popupsOf(app);
    std::erase_if(all, [](HWND w) { return !IsWindowVisible(w); });
    return all;
}

RECT workArea(HWND w) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

bool inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The request's own lines in the log, in order, from the request to its window's view.
std::vector<std::string> requestLines(size_t from) {
    std::vector<std::string> out;
    auto lines = rt::log(runtime);
    for (size_t i = from; i < lines.size(); i++) {
        const std::string& l = lines[i];
        if (l.rfind("newwindow.", 0) == 0 || l.rfind("deferral.", 0) == 0 || l.rfind("new window", 0) == 0 ||
            l.rfind("invoke controller-completed", 0) == 0)
            out.push_back(l);
    }
    return out;
}

// The whole way of a sign-in pop-up: owned, centred, sized as the page asks, filled by
// its view and titled by its page; the page's window.close() closes it and the app stays.
TEST(AppPopup, SignInOpensInAnOwnedWindowAndClosesItself) {
    // Sorani: the app's pop-up is never mirrored either.
    installApp("", "ckb", velmoraPopupsExe());
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const size_t mark = rt::log(runtime).size();
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn + " 600 400"));
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "new window in webview2") == 1; }, seenApp(app)));
    // A deferral held the request until the view of the app's second controller, from
    // the same environment, was given to it.
    EXPECT_EQ(requestLines(mark), (std::vector<std::string>{
                                      "newwindow.get_IsUserInitiated",
                                      "newwindow.get_Uri",
                                      "newwindow.get_WindowFeatures",
                                      "newwindow.GetDeferral",
                                      "newwindow.AddRef",
                                      "invoke controller-completed 0x0 object",
                                      "newwindow.put_NewWindow webview2",
                                      "deferral.Complete",
                                      "new window in webview2",
                                      "deferral.Release",
                                      "newwindow.Release",
                                  }));
    EXPECT_EQ(rt::count(runtime, "invoke environment-completed 0x0 object"), 1);
    auto popups = popupsOf(app);
    ASSERT_EQ(popups.size(), 1u);
    HWND popup = popups[0];
    EXPECT_EQ(rt::count(runtime, "environment.CreateCoreWebView2Controller " +
                                     std::to_string(reinterpret_cast<uintptr_t>(popup)) + " (parent shown)"),
              1);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), app.wnd);
    EXPECT_EQ(exStyle(popup) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0);
    EXPECT_TRUE(IsWindowVisible(popup));
    // The page's area is the size it asked for, the window centred on the app's.
    RECT client = clientRect(popup), outer = windowRect(popup), owner = windowRect(app.wnd);
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 400);
    EXPECT_LE(std::abs((outer.left + outer.right) - (owner.left + owner.right)), 1) << bounds(outer);
    EXPECT_LE(std::abs((outer.top + outer.bottom) - (owner.top + owner.bottom)), 1) << bounds(outer);
    // The view fills it, and its page's title is its title.
    HWND view = childByClassIndex(popup, L"VelmoraStandInView", 0);
    EXPECT_TRUE(view && sameRect(windowRect(view), clientRectOnScreen(popup)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 title Sign in to Velmora"));
    EXPECT_EQ(text(popup), L"Sign in to Velmora");
    EXPECT_EQ(text(app.wnd), L"Velmora");
    // Its activation moves the keyboard into its own page, as the app window's does.
    const int focusMoves = rt::count(runtime, "controller2.MoveFocus 0");
    EXPECT_GE(focusMoves, 1);
    SendMessageW(popup, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_GE(rt::count(runtime, "controller2.MoveFocus 0"), focusMoves + 1) << seenLog();

    // The sign-in is done: the page closes its window.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 close"));
    EXPECT_TRUE(waitFor([&] { return popupsOf(app).empty(); }, seenApp(app)));
    EXPECT_EQ(rt::count(runtime, "controller2.Close"), 1);
    EXPECT_FALSE(waitExit(app.proc, 0ms)) << "the app ended";
    EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
    // Nothing went to a browser, and the app's own view was never replaced.
    EXPECT_TRUE(defaultBrowserLog().empty());
    EXPECT_TRUE(fakeBrowserLog(chrome).empty());
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 0);
    closeApp(app);
}

// Requests for other hosts, and for the listed host otherwise than over https, go to the
// browser as before; at most four pop-ups are open at once, a fifth request going to the
// browser; a pop-up's own requests follow the same rule.
TEST(AppPopup, OnlyListedHostsAndAtMostFourAtOnce) {
    installApp("", "kmr", velmoraPopupsExe());
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    for (const char* other : {"https://velmora.example/help", "http://accounts.velmora.example/signin",
                              "https://accounts.velmora.example.evil.example/"})
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, std::string("newwindow ") + other));
    ASSERT_TRUE(waitFor([] { return defaultBrowserLog().size() == 3; },
                        [] { return "default browser log: " + lastLines(defaultBrowserLog()); }));
    EXPECT_TRUE(popupsOf(app).empty());

    for (int i = 1; i <= 3; i++) ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn + std::to_string(i)));
    ASSERT_TRUE(waitFor([&] { return shownPopups(app).size() == 3 && rt::count(runtime, "deferral.Complete") == 3; },
                        seenApp(app)));
    // The fourth comes from the first pop-up's page; the fifth finds no room.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 2 newwindow " + signIn + "4"));
    ASSERT_TRUE(waitFor([&] { return shownPopups(app).size() == 4 && rt::count(runtime, "deferral.Complete") == 4; },
                        seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view 3 newwindow " + signIn + "5"));
    ASSERT_TRUE(waitFor([] { return defaultBrowserLog().size() == 4; },
                        [] { return "default browser log: " + lastLines(defaultBrowserLog()); }));
    EXPECT_EQ(defaultBrowserLog().back(), signIn + "5");
    EXPECT_EQ(popupsOf(app).size(), 4u);
    EXPECT_EQ(rt::count(runtime, "new window opened by the runtime"), 0);
    // One closed by the user makes room again.
    PostMessageW(popupsOf(app)[0], WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitFor([&] { return popupsOf(app).size() == 3; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn + "6"));
    EXPECT_TRUE(waitFor([&] { return shownPopups(app).size() == 4; }, seenApp(app)));
    // They go with the app.
    closeApp(app);
}

// Sizes the page asks for are kept within the work area and never below 320 x 240; no
// size asked for gives 500 x 650, within the work area too.
TEST(AppPopup, SizeAskedForWithinTheWorkArea) {
    installApp("", "kmr", velmoraPopupsExe());
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const RECT work = workArea(app.wnd);
    struct Case { const char* asked; int width, height; };
    const Case cases[] = {
        {" 480 360", 480, 360},
        {" 100 100", 320, 240},
        {"", 500, 650},
        {" 9000 9000", 0, 0}, // as large as the work area allows
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn + c.asked));
        n++;
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "deferral.Complete") == n; }, seenApp(app)));
        auto popups = popupsOf(app);
        ASSERT_EQ(popups.size(), 1u);
        RECT client = clientRect(popups[0]), outer = windowRect(popups[0]);
        EXPECT_TRUE(inside(outer, work)) << bounds(outer) << " in " << bounds(work);
        if (c.width) {
            // The asked size, where the work area has room for it.
            if (outer.right - outer.left < work.right - work.left) {
                EXPECT_EQ(client.right - client.left, c.width);
            }
            if (outer.bottom - outer.top < work.bottom - work.top) {
                EXPECT_EQ(client.bottom - client.top, c.height);
            }
        } else {
            EXPECT_EQ(outer.right - outer.left, work.right - work.left) << bounds(outer);
            EXPECT_EQ(outer.bottom - outer.top, work.bottom - work.top) << bounds(outer);
        }
        PostMessageW(popups[0], WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return popupsOf(app).empty(); }, seenApp(app)));
    }
    closeApp(app);
}

// A pop-up whose view cannot be made sends its page to the browser; a pop-up whose
// page or browser fails closes; neither counts toward the app's fallback, and the app's
// own view carries on.
TEST(AppPopup, ItsFailuresCloseItAndLeaveTheAppAsItWas) {
    installApp("popup=fail", "kmr", velmoraPopupsExe());
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn));
    ASSERT_TRUE(waitFor([] { return defaultBrowserLog().size() == 1; },
                        [] { return "default browser log: " + lastLines(defaultBrowserLog()); }));
    EXPECT_EQ(defaultBrowserLog()[0], signIn);
    EXPECT_TRUE(waitFor([&] { return popupsOf(app).empty(); }, seenApp(app)));
    EXPECT_EQ(rt::count(runtime, "new window handled"), 1);

    // The next pop-ups get their views: the third view of the start, then the fourth.
    rt::configure(runtime, "");
    for (const char* kind : {"1", "0"}) {
        SCOPED_TRACE(kind);
        const std::string view = *kind == '1' ? "3" : "4";
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow " + signIn));
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "new window in webview" + view) == 1; }, seenApp(app)));
        ASSERT_EQ(popupsOf(app).size(), 1u);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "view " + view + " failed " + kind));
        EXPECT_TRUE(waitFor([&] { return popupsOf(app).empty(); }, seenApp(app)));
        EXPECT_FALSE(waitExit(app.proc, 0ms)) << "the app ended";
    }
    // The browser's exit took the app's own objects too: the app started its runtime
    // again (once) in its own window, as it does for any exit of its browser.
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, std::string("webview.Navigate ") + homeUrl) == 2; }, seenApp(app)));
    EXPECT_TRUE(fakeBrowserLog(chrome).empty());
    closeApp(app);
}

} // namespace
