// fallBack in process: once per process, closing the app window or ending the loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "appstate.h"
#include "checks.h"
#include "fallback.h"
#include "win.h"

namespace {

// A browser of our own at the first candidate place, under a folder of this test alone
// (unit tests share one prefix and may run at the same time).
std::string placeFakeChrome() {
    const std::string root = std::string("C:\\velmora-unit-fallback-") +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string chrome = root + "\\Google\\Chrome\\Application\\chrome.exe";
    SHCreateDirectoryExW(nullptr, u16(root + "\\Google\\Chrome\\Application"), nullptr);
    DeleteFileW(u16(chrome + ".log"));
    CopyFileW(L"" VELMORA_BUILD_DIR "/tests/fakebrowser.exe", u16(chrome), FALSE);
    SetEnvironmentVariableW(L"ProgramFiles", u16(root));
    SetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    return chrome;
}

int logLines(const std::string& chrome) {
    auto bytes = readFile(chrome + ".log");
    if (!bytes) return 0;
    int n = 0;
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) n += (*bytes)[i] == '\n' && (*bytes)[i + 1] == 0;
    return n;
}

testing::AssertionResult waitForLines(const std::string& chrome, int n) {
    return drv::waitFor([&] { return logLines(chrome) >= n; },
                        [&] { return std::to_string(logLines(chrome)) + " lines in " + chrome + ".log"; });
}

TEST(FallBack, RunsOnceThenClosesTheAppWindow) {
    std::string chrome = placeFakeChrome();
    appWnd = CreateWindowExW(0, L"STATIC", L"app", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(appWnd);
    HWND first = appWnd;
    fallBack();
    EXPECT_TRUE(fellBack);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_TRUE(waitForLines(chrome, 1));

    // A second failure in the same run starts nothing and closes nothing.
    appWnd = CreateWindowExW(0, L"STATIC", L"app", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    fallBack();
    EXPECT_TRUE(IsWindow(appWnd));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(logLines(chrome), 1);
    DestroyWindow(appWnd);
    appWnd = nullptr;
}

TEST(FallBack, WithoutAnAppWindowEndsTheMessageLoop) {
    std::string chrome = placeFakeChrome();
    appWnd = nullptr;
    fallBack();
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_TRUE(waitForLines(chrome, 1));
}

} // namespace
