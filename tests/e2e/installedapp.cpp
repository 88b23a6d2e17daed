#include "installedapp.h"

#include "checks.h"
#include "settings.h"

using namespace drv;

namespace installed {

const std::wstring appDir = L"C:\\apps\\Velmora", exe = appDir + L"\\Velmora.exe";
const std::wstring lad = L"C:\\lad", pf = L"C:\\pf";
const std::wstring chrome = pf + L"\\Google\\Chrome\\Application\\chrome.exe";
const std::wstring runtime = rt::versionFolder(lad, L"120.0.2210.91");
const std::wstring dataFolder = lad + L"\\Velmora";
const std::wstring zoomFile = dataFolder + L"\\zoom.txt", windowFile = dataFolder + L"\\window.txt";

void installApp(const std::optional<std::string>& config, const char* lang, const std::wstring& from) {
    ASSERT_TRUE(copyTo(from, exe));
    writeText(appDir + L"\\velmora.dat", lang);
    ASSERT_TRUE(copyTo(fakeBrowserExe(), chrome));
    if (config) {
        ASSERT_TRUE(rt::install(runtime, *config));
    }
}

Proc startApp(const std::map<std::wstring, std::wstring>& more) {
    std::map<std::wstring, std::wstring> env = {{L"LOCALAPPDATA", lad}, {L"ProgramFiles", pf}, {L"ProgramFiles(x86)", L""}};
    env.insert(more.begin(), more.end());
    return start(exe, {}, env);
}

std::string seenLog() { return rt::describeLog(runtime); }

Running runApp(std::source_location at) { return runApp({}, at); }

Running runApp(const std::map<std::wstring, std::wstring>& more, std::source_location at) {
    auto trace = calledFrom(at);
    Running r{startApp(more)};
    r.wnd = waitWindow(r.proc.pid, L"VLApp");
    EXPECT_TRUE(r.wnd) << describeProcess(r.proc);
    EXPECT_TRUE(waitFor([] { return rt::count(runtime, "controller.MoveFocus 0") >= 1; }, seenLog));
    return r;
}

void closeApp(Running& r, std::source_location at) {
    auto trace = calledFrom(at);
    PostMessageW(r.wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(r.proc, 0));
}

void expectOneFallbackStart(std::source_location at) {
    auto trace = calledFrom(at);
    ASSERT_TRUE(waitFor([] { return !fakeBrowserLog(chrome).empty(); },
                        [] { return "no browser started; default browser log: " + lastLines(defaultBrowserLog()); }));
    EXPECT_EQ(fakeBrowserLog(chrome), std::vector<std::wstring>{chrome + L" --app=" + widen(homeUrl)});
    EXPECT_TRUE(defaultBrowserLog().empty());
}

std::string bounds(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

RECT clientRect(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return r;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool viewFillsClient(HWND wnd) {
    HWND view = childByClassIndex(wnd, L"VelmoraStandInView", 0);
    return view && sameRect(windowRect(view), clientRectOnScreen(wnd));
}

bool isFullscreen(HWND w) {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return (style(w) & WS_OVERLAPPEDWINDOW) == 0 && sameRect(windowRect(w), screen) && viewFillsClient(w);
}

bool isFramedAt(HWND w, const RECT& where) {
    return (style(w) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW && sameRect(windowRect(w), where) &&
           viewFillsClient(w);
}

} // namespace installed
