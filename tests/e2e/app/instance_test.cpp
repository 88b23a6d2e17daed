// Starting the app while it runs brings the running window to the front instead of
// opening a second app on the same profile; the installer and the uninstaller are not
// held back by it.
#include <gtest/gtest.h>

#include <functional>

#include "checks.h"
#include "installedapp.h"
#include "instance.h"

using namespace drv;
using namespace installed;

namespace {

// How many starts of the runtime the stand-in saw.
int runtimeStarts() {
    int n = 0;
    for (const std::string& line : rt::log(runtime))
        n += line.rfind("CreateWebViewEnvironmentWithOptionsInternal", 0) == 0;
    return n;
}

// A window of the test's own, in front of everything, as another program's would be.
struct Cover {
    HWND wnd = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    ~Cover() { DestroyWindow(wnd); }
    bool inFront() {
        SetForegroundWindow(wnd);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        return GetForegroundWindow() == wnd;
    }
};

std::string seenForeground(const Running& app) {
    return "foreground " + describeWindow(GetForegroundWindow()) + "\napp " + describeWindow(app.wnd) + "\n" + seenLog();
}

TEST(AppSecondStart, BringsTheRunningWindowForwardAsItWas) {
    // Each state is entered once (F11 toggles), then waited for; `is` is the state the
    // window must come back in.
    struct Case { const char* state; std::function<void(HWND)> enter; std::function<bool(HWND)> entered, is; };
    const RECT at{120, 80, 920, 680};
    auto normal = [&](HWND w) { return isFramedAt(w, at) && !IsZoomed(w) && !IsIconic(w); };
    const Case cases[] = {
        {"normal", [](HWND) {}, normal, normal},
        {"minimised", [](HWND w) { ShowWindow(w, SW_MINIMIZE); }, [](HWND w) { return IsIconic(w) != 0; }, normal},
        {"maximised", [](HWND w) { ShowWindow(w, SW_MAXIMIZE); }, [](HWND w) { return IsZoomed(w) != 0; },
         [](HWND w) { return IsZoomed(w) && viewFillsClient(w); }},
        {"full_screen", [](HWND w) { PostMessageW(w, WM_KEYDOWN, VK_F11, 0); }, isFullscreen, isFullscreen},
    };
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        DeleteFileW(windowFile.c_str());
        ASSERT_TRUE(rt::install(runtime));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        SetWindowPos(app.wnd, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOZORDER);
        ASSERT_TRUE(waitFor([&] { return isFramedAt(app.wnd, at); }, seenApp(app)));
        c.enter(app.wnd);
        ASSERT_TRUE(waitFor([&] { return c.entered(app.wnd); }, seenApp(app)));
        Cover cover;
        ASSERT_TRUE(waitFor([&] { return cover.inFront(); }, [&] { return seenForeground(app); }));

        Proc second = startApp();
        EXPECT_TRUE(exitsWith(second, 0));
        EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == app.wnd && c.is(app.wnd); },
                            [&] { return seenForeground(app); }));
        EXPECT_EQ(topWindows(0, L"VLApp"), std::vector<HWND>{app.wnd});
        EXPECT_EQ(runtimeStarts(), 1) << seenLog();
        closeApp(app);
    }
}

// The first start still waits for its runtime, its window shown and empty: a second start
// brings that window forward all the same.
TEST(AppSecondStart, WhileTheFirstWaitsForItsRuntime) {
    installApp("controller=never");
    Proc first = startApp();
    HWND w = waitWindow(first.pid, L"VLApp");
    ASSERT_TRUE(w) << describeProcess(first);
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "environment-completed returned 0x0") == 1; }, seenLog));
    Proc second = startApp();
    EXPECT_TRUE(exitsWith(second, 0));
    EXPECT_EQ(topWindows(0, L"VLApp"), std::vector<HWND>{w});
    EXPECT_EQ(runtimeStarts(), 1) << seenLog();
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(first, 0));
}

// A running app that has no window yet (the test holds its name, as such an app would):
// a start waits for it; when it ends meanwhile, the start goes on as the only app, and
// when it never shows a window, the start ends without one.
TEST(AppSecondStart, WaitsForARunningAppThatHasNoWindowYet) {
    installApp();
    const std::wstring name = widen(instanceName(narrow(dataFolder)));
    {
        HANDLE held = CreateMutexW(nullptr, TRUE, name.c_str());
        ASSERT_TRUE(held && GetLastError() != ERROR_ALREADY_EXISTS);
        Proc waiting = startApp();
        // The start has made the record where a running app's window would be found, so
        // it is waiting now: no window and no runtime start while the name is held.
        ASSERT_TRUE(waitFor([&] { return Handle(OpenFileMappingW(FILE_MAP_READ, FALSE, (name + L"-window").c_str())) != nullptr; },
                            seenIn(waiting)));
        EXPECT_TRUE(topWindows(waiting.pid, L"VLApp").empty());
        EXPECT_EQ(runtimeStarts(), 0);
        // The running one ends.
        ReleaseMutex(held);
        CloseHandle(held);
        Running app{std::move(waiting)};
        app.wnd = waitWindow(app.proc.pid, L"VLApp");
        ASSERT_TRUE(app.wnd) << describeProcess(app.proc);
        EXPECT_TRUE(waitFor([] { return rt::count(runtime, "controller.MoveFocus 0") == 1; }, seenLog));
        closeApp(app);
    }
    ASSERT_TRUE(rt::install(runtime));
    HANDLE held = CreateMutexW(nullptr, TRUE, name.c_str());
    Proc gaveUp = startApp();
    EXPECT_TRUE(exitsWith(gaveUp, 0));
    EXPECT_TRUE(topWindows(0, L"VLApp").empty());
    EXPECT_EQ(runtimeStarts(), 0);
    ReleaseMutex(held);
    CloseHandle(held);
}

// An app that runs elevated, or as another user of this session, holds the name with an
// access list this start may not open: that is another app all the same, and the start
// ends without a window or a runtime of its own on the profile.
TEST(AppSecondStart, ANameThatMayNotBeOpenedIsAnotherApp) {
    installApp();
    const std::wstring name = widen(instanceName(narrow(dataFolder)));
    // No entries at all: nobody may open either object.
    SECURITY_DESCRIPTOR sd;
    ACL acl;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeAcl(&acl, sizeof acl, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE));
    SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
    Handle held(CreateMutexW(&sa, TRUE, name.c_str()));
    Handle record(CreateFileMappingW(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0, sizeof(HWND), (name + L"-window").c_str()));
    ASSERT_TRUE(held && record);
    ASSERT_FALSE(Handle(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()))) << "the access list is not enforced here";

    Proc denied = startApp();
    EXPECT_TRUE(exitsWith(denied, 0));
    EXPECT_TRUE(topWindows(0, L"VLApp").empty());
    EXPECT_EQ(runtimeStarts(), 0) << seenLog();
    EXPECT_TRUE(fakeBrowserLog(chrome).empty());
}

// Only the app is single: the installer (any copy not installed) and the uninstaller start
// while it runs.
TEST(AppSecondStart, InstallerAndUninstallerStillStart) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const std::wstring setup = L"C:\\downloads\\Velmora-setup.exe";
    ASSERT_TRUE(copyTo(velmoraExe(), setup));
    Proc installer = start(setup);
    EXPECT_TRUE(waitWindow(installer.pid, L"VLLang")) << describeProcess(installer);
    Proc uninstaller = start(exe, {L"--uninstall"}, {{L"LOCALAPPDATA", lad}});
    HWND ask = waitMessageBox(uninstaller.pid);
    ASSERT_TRUE(ask) << describeProcess(uninstaller);
    pressButton(ask, IDNO);
    EXPECT_TRUE(exitsWith(uninstaller, 0));
    EXPECT_EQ(topWindows(0, L"VLApp"), std::vector<HWND>{app.wnd});
    closeApp(app);
}

} // namespace
