// The service cannot be reached: the app's own page in the installed language instead of
// the runtime's, tries again by themselves, at once on the page's button or when the
// window comes to the front, and the service's page back once it answers.
#include <gtest/gtest.h>

#include <chrono>

#include "checks.h"
#include "installedapp.h"
#include "lang.h"
#include "lang_order.h"
#include "runtime.h"
#include "settings.h"

using namespace drv;
using namespace installed;

namespace {

const std::string home = std::string("webview.Navigate ") + homeUrl;
const std::string ownPage = "webview.NavigateToString";

// How many times the app has handed the view its own page.
int ownPages() {
    int n = 0;
    for (const std::string& line : rt::log(runtime)) n += line.rfind(ownPage, 0) == 0;
    return n;
}

// The page the app last handed the view, as the app wrote it.
std::string lastPage() { return readBytes(runtime + L"\\x64\\standin-page.html").value_or(""); }

Lang langOf(const char* code) { return *findLang(code); }

// A second of the waits between tries, as long as the test needs: a short one to see the
// whole series, a very long one so that no try but those asked for comes. Only the test
// build that the tests install reads it.
std::map<std::wstring, std::wstring> second(int ms) { return {{L"VELMORA_TEST_SECOND_MS", std::to_wstring(ms)}}; }

// Each network failure of the main view shows the app's own page, in the installed
// language and direction, titled in it; the service answering brings its page back.
// Other failures (an HTTP error, a cancelled navigation, a certificate) show nothing of
// the app's.
TEST(AppOffline, NetworkFailuresShowTheAppsOwnPageInItsLanguage) {
    const int network[] = {6, 7, 9, 10, 11, 12, 13};
    const int others[] = {0, 1, 2, 3, 4, 5, 8, 14, 15, 16, 17, 18};
    for (const char* code : {"ckb", "bad", "kmr"}) {
        SCOPED_TRACE(code);
        const Lang l = langOf(code);
        installApp("", code, velmoraWaitsExe());
        Running app = runApp(second(60000));
        ASSERT_TRUE(app.wnd);
        for (int status : others) {
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed " + std::to_string(status)));
            EXPECT_EQ(ownPages(), 0) << "status " << status;
        }
        int shown = 0;
        for (int status : network) {
            SCOPED_TRACE(status);
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed " + std::to_string(status)));
            ASSERT_TRUE(waitFor([&] { return ownPages() == shown + 1; }, seenApp(app)));
            shown++;
            const std::string page = lastPage();
            EXPECT_NE(page.find(std::string("<html lang=\"") + languageTag(code) + "\" dir=\"" +
                                (l.RTL ? "rtl" : "ltr") + "\">"),
                      std::string::npos)
                << page.substr(0, 80);
            EXPECT_NE(page.find(siteHost), std::string::npos);
            EXPECT_TRUE(waitFor([&] { return text(app.wnd) == widen(l.OfflineTitle); }, seenApp(app)));
            // Never mirrored: only the page is right to left.
            EXPECT_EQ(exStyle(app.wnd) & WS_EX_LAYOUTRTL, 0);
            // The service answers: its page and its title come back, and no try is left.
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "title Velmora home"));
            EXPECT_EQ(text(app.wnd), L"Velmora home");
        }
        // Nothing of this was a renderer failure: no reload, no fallback.
        EXPECT_EQ(rt::count(runtime, "webview.Reload"), 0);
        EXPECT_EQ(rt::count(runtime, home), 1);
        closeApp(app);
        EXPECT_TRUE(fakeBrowserLog(chrome).empty());
    }
}

// Tries come by themselves after 5, 10, 20, 40 and then every 60 s (here a second lasts
// 30 ms), each at the address that failed; once one succeeds, the service's page shows
// at the user's zoom and no more tries come.
TEST(AppOffline, TriesAgainAfterWaitsThatDoubleUpToAMinute) {
    installApp("", "kmr", velmoraWaitsExe());
    writeText(zoomFile, "1.250");
    const int ms = 30;
    Running app = runApp(second(ms));
    ASSERT_TRUE(app.wnd);
    const int waits[] = {5, 10, 20, 40, 60, 60};
    using Clock = std::chrono::steady_clock;
    auto failedAt = Clock::now();
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed 12"));
    for (int i = 0; i < int(std::size(waits)); i++) {
        SCOPED_TRACE("try " + std::to_string(i + 1));
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, home) == i + 2; }, seenApp(app)));
        auto waited = std::chrono::duration_cast<Ms>(Clock::now() - failedAt).count();
        // Timers never come early; polling may see them a little late.
        EXPECT_GE(waited, waits[i] * ms - 20);
        EXPECT_EQ(ownPages(), i + 1);
        if (i + 1 < int(std::size(waits))) {
            failedAt = Clock::now();
            ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed 13"));
            ASSERT_TRUE(waitFor([&] { return ownPages() == i + 2; }, seenApp(app)));
        }
    }
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    // No try comes after the service answered, however long the wait would have been.
    EXPECT_FALSE(waitUntil([&] { return rt::count(runtime, home) > int(std::size(waits)) + 1; }, Ms(60 * ms * 3 / 2)));
    // Every zoom set was the user's.
    for (const std::string& line : rt::log(runtime)) {
        if (line.rfind("controller.put_ZoomFactor", 0) == 0) {
            EXPECT_EQ(line, "controller.put_ZoomFactor 1.25");
        }
    }
    EXPECT_GE(rt::count(runtime, "controller.put_ZoomFactor 1.25"), 1);
    closeApp(app);
}

// The page's button and the window brought to the front each try at once; a failure
// after a try shows the page again; other messages, and the front while the service is
// there, try nothing.
TEST(AppOffline, TriesAtOnceOnTheButtonAndWhenBroughtToTheFront) {
    installApp("", "kmr", velmoraWaitsExe());
    Running app = runApp(second(60000)); // the first wait lasts five minutes
    ASSERT_TRUE(app.wnd);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "message retry"));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed 13"));
    ASSERT_TRUE(waitFor([] { return ownPages() == 1; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "message something else"));
    EXPECT_EQ(rt::count(runtime, home), 1);

    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "message retry"));
    EXPECT_TRUE(waitFor([] { return rt::count(runtime, home) == 2; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navfailed 11"));
    ASSERT_TRUE(waitFor([] { return ownPages() == 2; }, seenApp(app)));

    // Another window in front, then the app's again.
    HWND cover = CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { SetForegroundWindow(cover); return GetForegroundWindow() == cover; }, seenApp(app)));
    ASSERT_TRUE(waitFor([&] { SetForegroundWindow(app.wnd); return GetForegroundWindow() == app.wnd; }, seenApp(app)));
    EXPECT_TRUE(waitFor([] { return rt::count(runtime, home) == 3; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    ASSERT_TRUE(waitFor([&] { SetForegroundWindow(cover); return GetForegroundWindow() == cover; }, seenApp(app)));
    ASSERT_TRUE(waitFor([&] { SetForegroundWindow(app.wnd); return GetForegroundWindow() == app.wnd; }, seenApp(app)));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "message retry"));
    EXPECT_EQ(rt::count(runtime, home), 3);
    DestroyWindow(cover);
    closeApp(app);
}

} // namespace
