// The app window opens where the user left it: the place kept when it closes, how it
// comes back, files that cannot be used, and a change of the monitor's scale.
#include <gtest/gtest.h>

#include <functional>

#include "checks.h"
#include "installedapp.h"

using namespace drv;
using namespace installed;

namespace {

const RECT left{100, 60, 900, 660};

bool framedAt(HWND w, const RECT& r) { return isFramedAt(w, r) && !IsZoomed(w) && !IsIconic(w); }

// However the window was left (moved, maximised, in full screen, minimised), the file
// keeps what restoring it would show, and the next start shows exactly that: maximised
// again where it was, with that rectangle to restore to.
TEST(AppPlacement, KeptWhenClosedAndShownAtTheNextStart) {
    struct Case {
        const char* how;
        std::vector<const char*> steps; // after moving the window to `left`
        bool maximized;
    };
    const Case cases[] = {
        {"moved_and_resized", {}, false},
        {"maximised", {"maximise"}, true},
        {"full_screen", {"f11"}, false},
        {"full_screen_from_maximised", {"maximise", "f11"}, true},
        {"minimised", {"minimise"}, false},
        {"minimised_from_maximised", {"maximise", "minimise"}, true},
    };
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DeleteFileW(windowFile.c_str());
        ASSERT_TRUE(rt::install(runtime));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        SetWindowPos(app.wnd, nullptr, left.left, left.top, left.right - left.left, left.bottom - left.top, SWP_NOZORDER);
        ASSERT_TRUE(waitFor([&] { return framedAt(app.wnd, left); }, seenApp(app)));
        for (std::string step : c.steps) {
            if (step == "maximise") ShowWindow(app.wnd, SW_MAXIMIZE);
            if (step == "minimise") ShowWindow(app.wnd, SW_MINIMIZE);
            if (step == "f11") PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
            std::function<bool()> done = [&] { return IsZoomed(app.wnd) && viewFillsClient(app.wnd); };
            if (step == "minimise") done = [&] { return IsIconic(app.wnd) != 0; };
            if (step == "f11") done = [&] { return isFullscreen(app.wnd); };
            ASSERT_TRUE(waitFor(done, seenApp(app))) << step;
        }
        closeApp(app);
        EXPECT_EQ(readBytes(windowFile), bounds(left) + (c.maximized ? " 1" : " 0") + " 96");

        ASSERT_TRUE(rt::install(runtime));
        Running again = runApp();
        ASSERT_TRUE(again.wnd);
        if (c.maximized) {
            EXPECT_TRUE(IsZoomed(again.wnd)) << describeWindow(again.wnd);
            EXPECT_TRUE(viewFillsClient(again.wnd));
            ShowWindow(again.wnd, SW_RESTORE);
        }
        EXPECT_TRUE(waitFor([&] { return framedAt(again.wnd, left); }, seenApp(again)));
        closeApp(again);
    }
}

// A window file that cannot be used is passed over without a word: the window opens at
// its standard place (or, kept at another dpi, at the place scaled to this one) and the
// app runs as ever.
TEST(AppPlacement, UnusableFilesGiveTheStandardPlace) {
    struct Case { const char* what; std::string content; uint64_t grownTo; std::optional<RECT> want; };
    const Case cases[] = {
        {"garbage", "garbage", 0, std::nullopt},
        {"three_gigabytes", bounds(left) + " 0 96", 3ull << 30, std::nullopt},
        {"off_every_monitor", "5000 5000 6000 5600 0 96", 0, std::nullopt},
        {"too_small", "100 60 419 300 0 96", 0, std::nullopt},
        {"from_another_dpi", "100 60 1100 860 0 192", 0, RECT{100, 60, 600, 460}},
        {"empty", "", 0, std::nullopt},
    };
    installApp();
    // The standard place, as a start without any file shows it.
    DeleteFileW(windowFile.c_str());
    Running first = runApp();
    ASSERT_TRUE(first.wnd);
    const RECT standard = windowRect(first.wnd);
    closeApp(first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(windowFile, c.content);
        if (c.grownTo) {
            ASSERT_TRUE(growTo(windowFile, c.grownTo));
        }
        ASSERT_TRUE(rt::install(runtime));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        EXPECT_TRUE(waitFor([&] { return framedAt(app.wnd, c.want.value_or(standard)); }, seenApp(app)));
        closeApp(app);
    }
}

// The monitor's scale changes while the app runs: the window takes the rectangle the
// system suggests and the view follows; in full screen it keeps covering the screen, and
// the place it goes back to is scaled.
TEST(AppPlacement, FollowsAChangeOfScale) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const RECT suggested{100, 50, 1300, 750};
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "dpi 144 " + bounds(suggested)));
    EXPECT_EQ(rt::count(runtime, "WM_DPICHANGED returned 0"), 1);
    EXPECT_TRUE(waitFor([&] { return framedAt(app.wnd, suggested); }, seenApp(app)));
    EXPECT_GE(rt::count(runtime, "controller.put_Bounds " + bounds(clientRect(app.wnd))), 1);

    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(waitFor([&] { return isFullscreen(app.wnd); }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "dpi 96 10 10 500 500"));
    EXPECT_TRUE(isFullscreen(app.wnd)) << describeWindow(app.wnd);
    // The place it goes back to followed the scale from 144 to 96 dpi, its corner kept.
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    EXPECT_TRUE(waitFor([&] { return framedAt(app.wnd, RECT{100, 50, 900, 516}); }, seenApp(app)));
    closeApp(app);
}

} // namespace
