// The installed app with the stand-in runtime: its window, the web view's set-up, title,
// zoom, new windows, full screen, closing, the browser fallback on every failure, and
// recovery when the runtime's processes fail later.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "checks.h"
#include "installedapp.h"
#include "runtime.h"
#include "settings.h"
#include "win.h"

using namespace drv;
using namespace installed;

namespace {

// What the stand-in logs at every start of the runtime by the app.
const std::string firstStart = "CreateWebViewEnvironmentWithOptionsInternal 1 0 C:\\lad\\Velmora options handler "
                               "(app window shown)";
// And of the options it is started with: the installation's language, the runtime's own
// version, and nothing else, the later option interfaces refused.
const std::string optionsRead = "options args=(null) language=kmr target=120.0.2210.91 sso=0";
const std::string optionsAsked =
    "options interfaces IUnknown Options; refused Options2 Options3 Options4 Options5 Options6 Options7 Options8";

// The runtime is told the installation's language as a BCP 47 tag, none for a marker
// that names no language, and the runtime's own version as the one the app is
// compatible with, which is what the runtime assumes when it is given no options.
TEST(AppRuntimeOptions, TellTheInstallationsLanguage) {
    struct Case { const char* marker; const char* tag; };
    const Case cases[] = {{"ckb", "ckb"}, {"bad", "kmr-Arab"}, {"kmr", "kmr"}, {"xx", "(null)"}, {"KMR", "(null)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        installApp("", c.marker);
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        EXPECT_EQ(rt::count(runtime, std::string("options args=(null) language=") + c.tag +
                                         " target=120.0.2210.91 sso=0"),
                  1)
            << seenLog();
        EXPECT_EQ(rt::count(runtime, optionsAsked), 1);
        closeApp(app);
    }
}

// A runtime that refuses the options, at its entry point or in the environment's
// completion, is started once more without them and runs; one that then fails all the
// same hands over to the browser, once.
TEST(AppRuntimeOptions, ARuntimeThatRefusesThemIsStartedWithout) {
    const std::string without = "CreateWebViewEnvironmentWithOptionsInternal 1 0 C:\\lad\\Velmora null handler "
                                "(app window shown)";
    for (const char* config : {"options=refuse", "options=refuse-late"}) {
        SCOPED_TRACE(config);
        installApp(config);
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        auto log = rt::log(runtime);
        std::vector<std::string> starts;
        for (const std::string& l : log)
            if (l.rfind("CreateWebViewEnvironmentWithOptionsInternal", 0) == 0) starts.push_back(l);
        EXPECT_EQ(starts, (std::vector<std::string>{firstStart, without}));
        EXPECT_EQ(rt::count(runtime, "controller-completed returned 0x0"), 1);
        closeApp(app);
        EXPECT_TRUE(fakeBrowserLog(chrome).empty());
    }
    installApp("options=refuse-late\nenvironment=fail");
    Proc p = startApp();
    expectOneFallbackStart();
    EXPECT_TRUE(exitsWith(p, 0));
    EXPECT_EQ(rt::count(runtime, firstStart), 1);
    EXPECT_EQ(rt::count(runtime, without), 1);
}

// Outer size and place as a function of screen and resolution; the test runs on the
// screen it is given (VELMORA_SCREEN), at 96 and 144 dpi.
TEST(AppWindow, SizeAndPlaceFollowScreenAndResolution) {
    struct Row { int cx, cy, dpi; RECT want; };
    const Row rows[] = {
        {1024, 768, 96, {20, 40, 20 + 984, 40 + 688}},
        {1024, 768, 144, {20, 40, 20 + 984, 40 + 688}},
        {1280, 800, 96, {40, 40, 40 + 1200, 40 + 720}},
        {1280, 800, 144, {20, 40, 20 + 1240, 40 + 720}},
        {1920, 1080, 96, {360, 120, 360 + 1200, 120 + 840}},
        {1920, 1080, 144, {60, 40, 60 + 1800, 40 + 1000}},
        {2560, 1440, 96, {680, 300, 680 + 1200, 300 + 840}},
        {2560, 1440, 144, {380, 90, 380 + 1800, 90 + 1260}},
    };
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // A right-to-left language must not mirror the app window.
    installApp("", "ckb");
    int checked = 0;
    for (const Row& row : rows) {
        if (row.cx != cx || row.cy != cy) continue;
        SCOPED_TRACE(std::to_string(cx) + "x" + std::to_string(cy) + " at " + std::to_string(row.dpi));
        checked++;
        setDpi(row.dpi);
        rt::clearLog(runtime);
        // The standard place: nothing kept from the row before.
        DeleteFileW(windowFile.c_str());
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        // The view was asked for in this window while it showed, and it is the only one.
        EXPECT_EQ(rt::count(runtime, "environment.CreateCoreWebView2Controller " +
                                         std::to_string(reinterpret_cast<uintptr_t>(app.wnd)) + " (parent shown)"),
                  1)
            << seenLog();
        EXPECT_EQ(topWindows(app.proc.pid, L"VLApp").size(), 1u);
        RECT r = windowRect(app.wnd);
        EXPECT_EQ(bounds(r), bounds(row.want));
        EXPECT_EQ(text(app.wnd), L"Velmora");
        EXPECT_EQ(style(app.wnd) & (WS_OVERLAPPEDWINDOW | WS_VISIBLE), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        EXPECT_EQ(exStyle(app.wnd) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0);
        EXPECT_TRUE(viewFillsClient(app.wnd));
        closeApp(app);
    }
    EXPECT_EQ(checked, 2) << "no table rows for a " << cx << "x" << cy << " screen";
}

// Everything the controller's arrival does, in its order, from its completion to the
// focus moved into the view, for a view that is there and the zoom set to `zoom`.
std::vector<std::string> controllerSetUp(HWND wnd, const std::string& zoom) {
    return {
        "invoke controller-completed 0x0 object",
        "controller.AddRef",
        "controller.get_CoreWebView2",
        "controller.put_Bounds " + bounds(clientRect(wnd)),
        "webview.get_Settings",
        "settings.put_IsStatusBarEnabled 0",
        "settings.QueryInterface Settings4",
        "settings.put_IsPasswordAutosaveEnabled 1",
        "settings.put_IsGeneralAutofillEnabled 1",
        "webview.add_NavigationStarting",
        "webview.add_NewWindowRequested",
        "webview.add_DocumentTitleChanged",
        std::string("webview.Navigate ") + homeUrl,
        "controller.get_ZoomFactor",
        "controller.put_ZoomFactor " + zoom,
        "controller.add_ZoomFactorChanged",
        "controller.add_AcceleratorKeyPressed",
        "webview.add_NavigationCompleted",
        "webview.add_ProcessFailed",
        "webview.add_WebMessageReceived",
        "webview.add_ContainsFullScreenElementChanged",
        "controller.MoveFocus 0",
    };
}

std::vector<std::string> without(std::vector<std::string> lines, const std::vector<std::string>& drop) {
    for (auto& d : drop) lines.erase(std::find(lines.begin(), lines.end(), d));
    return lines;
}

// The controller's set-up for a view that is there, and for views and settings that
// fail or are missing; a runtime without the password settings runs as before.
TEST(AppStart, ControllerSetUpInOrder) {
    const std::vector<std::string> settingsCalls = {
        "settings.put_IsStatusBarEnabled 0", "settings.QueryInterface Settings4",
        "settings.put_IsPasswordAutosaveEnabled 1", "settings.put_IsGeneralAutofillEnabled 1"};
    std::vector<std::string> viewCalls = {
        "webview.get_Settings", "webview.add_NavigationStarting", "webview.add_NewWindowRequested",
        "webview.add_DocumentTitleChanged",
        std::string("webview.Navigate ") + homeUrl, "webview.add_NavigationCompleted", "webview.add_ProcessFailed",
        "webview.add_WebMessageReceived", "webview.add_ContainsFullScreenElementChanged"};
    viewCalls.insert(viewCalls.end(), settingsCalls.begin(), settingsCalls.end());
    struct Case {
        const char* config;
        std::vector<std::string> drop;
        std::pair<std::string, std::string> instead = {}; // a line that reads otherwise
    };
    const Case cases[] = {
        {"", {}},
        {"webview=null", viewCalls},
        {"webview=fail", viewCalls},
        {"settings=null", settingsCalls},
        {"settings=fail", settingsCalls},
        {"settings=sfalse", settingsCalls}, // a success code other than 0 is a failure
        {"settings4=missing",
         {"settings.put_IsPasswordAutosaveEnabled 1", "settings.put_IsGeneralAutofillEnabled 1"},
         {"settings.QueryInterface Settings4", "settings.QueryInterface Settings4 refused"}},
        {"zoom=0.75", {"controller.put_ZoomFactor 0.75"}},
        {"zoom=0.7509", {"controller.put_ZoomFactor 0.75"}}, // within the tolerance
        {"zoom=0.7511", {}},
    };
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(rt::install(runtime, c.config));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        auto want = without(controllerSetUp(app.wnd, "0.75"), c.drop);
        std::replace(want.begin(), want.end(), c.instead.first, c.instead.second);
        EXPECT_EQ(rt::logSpan(runtime, "invoke controller-completed", "controller.MoveFocus"), want);
        auto log = rt::log(runtime);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "CreateWebViewEnvironmentWithOptionsInternal 1 0 C:\\lad\\Velmora options handler "
                          "(app window shown)");
        EXPECT_EQ(rt::count(runtime, "environment.CreateCoreWebView2Controller " +
                                         std::to_string(reinterpret_cast<uintptr_t>(app.wnd)) + " (parent shown)"),
                  1);
        for (const auto& line : log) {
            EXPECT_EQ(line.find("unexpected"), std::string::npos) << line;
            EXPECT_EQ(line.find(".Release"), std::string::npos) << line; // nothing of the runtime is released
            if (line.find(" returned ") != std::string::npos) {
                EXPECT_EQ(line.substr(line.size() - 4), " 0x0") << line;
            }
        }
        closeApp(app);
        EXPECT_FALSE(exists(chrome + L".log"));
    }
}

TEST(AppTitle, FollowsThePageTitleExceptAnEmptyOne) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    EXPECT_EQ(text(app.wnd), L"Velmora");
    const std::pair<std::string, std::wstring> steps[] = {
        {"Home \xe2\x80\x94 Velmora", L"Home \u2014 Velmora"},
        {"", L"Home \u2014 Velmora"}, // an empty title leaves the text
        {"\xda\x95\xdb\x8c\xd8\xb2", L"\u0695\u06cc\u0632"},
        {"  ", L"  "},
    };
    for (auto& [title, want] : steps) {
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "title " + title));
        EXPECT_EQ(text(app.wnd), want) << title;
    }
    EXPECT_EQ(rt::count(runtime, "title returned 0x0"), (int)std::size(steps));
    closeApp(app);
}

TEST(AppTitle, UnreadableTitleLeavesTheText) {
    installApp();
    for (const char* config : {"title=fail", "title=null"}) {
        ASSERT_TRUE(rt::install(runtime, config));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "title Page"));
        EXPECT_EQ(rt::count(runtime, "title returned 0x0"), 1) << config;
        EXPECT_EQ(text(app.wnd), L"Velmora") << config;
        closeApp(app);
    }
}

// The page's zoom is saved exactly, refused beyond the limits and set back after the
// next navigation; a saved factor is used at the next start.
TEST(AppZoom, UserZoomIsSavedAndRestored) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    EXPECT_FALSE(exists(zoomFile)); // no file until the user zooms
    EXPECT_FALSE(exists(lad + L"\\Velmora"));
    auto zoomTo = [&](const char* factor) { EXPECT_TRUE(rt::fire(app.proc.pid, runtime, std::string("zoom ") + factor)); };
    zoomTo("1.25");
    EXPECT_EQ(readBytes(zoomFile), "1.250"); // the first save makes the folder
    zoomTo("1.2509");                        // within the tolerance: not saved
    EXPECT_EQ(readBytes(zoomFile), "1.250");
    zoomTo("1");
    EXPECT_EQ(readBytes(zoomFile), "1.000");
    zoomTo("0.33333333");
    EXPECT_EQ(readBytes(zoomFile), "0.333");
    zoomTo("5"); // refused: nothing saved, the view is set back after the next navigation
    zoomTo("0.2");
    EXPECT_EQ(readBytes(zoomFile), "0.333");
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    EXPECT_EQ(rt::count(runtime, "controller.put_ZoomFactor 0.33333333"), 1);
    // A navigation with the view where it should be changes nothing.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    EXPECT_EQ(rt::count(runtime, "navigated returned 0x0"), 2);
    EXPECT_EQ(rt::count(runtime, "controller.put_ZoomFactor 0.33333333"), 1);
    closeApp(app);

    // The next run starts at the saved factor (as written, three decimals).
    ASSERT_TRUE(rt::install(runtime));
    Running again = runApp();
    EXPECT_EQ(rt::count(runtime, "controller.put_ZoomFactor 0.333"), 1);
    closeApp(again);
    EXPECT_EQ(readBytes(zoomFile), "0.333");
}

// A new factor goes into a new file renamed over the old one, never into whatever stands
// at the name: a link there is replaced and its target left as it was.
TEST(AppZoom, SavedAsANewFileInPlaceOfTheOld) {
    const std::wstring elsewhere = L"C:\\elsewhere.txt";
    installApp();
    makeDirs(dataFolder);
    writeText(elsewhere, "1.500");
    ASSERT_TRUE(hostSymlink(elsewhere, zoomFile));
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    EXPECT_EQ(rt::count(runtime, "controller.put_ZoomFactor 1.5"), 1); // read through the link as before
    EXPECT_TRUE(rt::fire(app.proc.pid, runtime, "zoom 1.25"));
    EXPECT_EQ(readBytes(zoomFile), "1.250");
    closeApp(app);
    EXPECT_EQ(readBytes(elsewhere), "1.500");
    // Nothing left under a temporary name beside it.
    EXPECT_EQ(namesIn(dataFolder, L"zoom.txt*"), std::vector<std::wstring>{L"zoom.txt"});
}

// What the zoom file holds decides the first factor set on the view; nothing is
// written back.
TEST(AppZoom, SavedFileIsReadDefensively) {
    // grownTo: the file made that long by a hole after its content.
    struct Case { const char* label; std::string content; const char* put; uint64_t grownTo = 0; };
    const Case cases[] = {
        {"one_and_a_half_with_line_end", "1.5\r\n", "1.5"},
        {"just_below_the_limit", "4.999", "4.999"},
        {"empty", "", "0.75"},
        {"letters", "abc", "0.75"},
        {"not_a_number", "NaN", "0.75"},
        {"lower_limit", "0.2", "0.75"},
        {"upper_limit", "5", "0.75"},
        {"negative", "-1.5", "0.75"},
        {"megabyte_of_digits", std::string(1 << 20, '7'), "0.75"},
        {"not_text", std::string("\xff\xfe\x00\x31\x00\x2e\x00\x35", 8), "0.75"},
        {"as_the_view_starts", "1.000", nullptr},
        // Not read at all: it would stall the start and could exhaust memory.
        {"three_gigabytes", "1.5", "0.75", 3ull << 30},
    };
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeText(zoomFile, c.content);
        if (c.grownTo) {
            ASSERT_TRUE(growTo(zoomFile, c.grownTo));
        }
        ASSERT_TRUE(rt::install(runtime));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        auto log = rt::log(runtime);
        std::vector<std::string> puts;
        for (auto& l : log)
            if (l.rfind("controller.put_ZoomFactor", 0) == 0) puts.push_back(l);
        EXPECT_EQ(puts, c.put ? std::vector<std::string>{std::string("controller.put_ZoomFactor ") + c.put}
                              : std::vector<std::string>{});
        closeApp(app);
        WIN32_FILE_ATTRIBUTE_DATA d{};
        ASSERT_TRUE(GetFileAttributesExW(zoomFile.c_str(), GetFileExInfoStandard, &d));
        if (c.grownTo) {
            EXPECT_EQ((uint64_t(d.nFileSizeHigh) << 32) + d.nFileSizeLow, c.grownTo);
        } else {
            EXPECT_EQ(readBytes(zoomFile), c.content);
        }
    }
}

TEST(AppDataFolder, RelativeLocalAppDataMeansTheTemporaryFolder) {
    // "." is whatever folder the app starts in: the runtime's profile and the zoom file
    // would follow it there.
    const std::wstring cwd = L"C:\\work", temp = widen(tempDir()) + L"Velmora";
    const std::wstring pfRuntime = rt::versionFolder(pf, L"120.0.2210.91");
    installApp(std::nullopt);
    ASSERT_TRUE(rt::install(pfRuntime));
    writeText(cwd + L"\\Velmora\\zoom.txt", "1.500");
    writeText(temp + L"\\zoom.txt", "1.250");
    Running r{start(exe, {}, {{L"LOCALAPPDATA", L"."}, {L"ProgramFiles", pf}, {L"ProgramFiles(x86)", L""}}, cwd)};
    r.wnd = waitWindow(r.proc.pid, L"VLApp");
    ASSERT_TRUE(r.wnd) << describeProcess(r.proc);
    ASSERT_TRUE(waitFor([&] { return rt::count(pfRuntime, "controller.MoveFocus 0") >= 1; },
                        [&] { return rt::describeLog(pfRuntime); }));
    EXPECT_EQ(rt::count(pfRuntime, "CreateWebViewEnvironmentWithOptionsInternal 1 0 " + narrow(temp) +
                                       " options handler (app window shown)"),
              1);
    EXPECT_EQ(rt::count(pfRuntime, "controller.put_ZoomFactor 1.25"), 1);
    closeApp(r);
    EXPECT_EQ(readBytes(cwd + L"\\Velmora\\zoom.txt"), "1.500");
}

// Pages asking for a new window: web addresses go to the default browser, nothing
// else is opened, and the runtime never opens a window of its own.
TEST(AppNewWindow, OnlyWebAddressesReachTheDefaultBrowser) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const char* refused[] = {
        "newwindow mailto:someone@velmora.example",
        "newwindow file:///C:/windows/win.ini",
        "newwindow javascript:alert(1)",
        "newwindow about:blank",
        "newwindow ms-settings:display",
        "newwindow HTTP://VELMORA.EXAMPLE/",
        "newwindow Https://velmora.example/",
        "newwindow  https://velmora.example/leading-space",
        "newwindow",
        "newwindow-failing https://velmora.example/unreadable",
    };
    for (const char* c : refused) ASSERT_TRUE(rt::fire(app.proc.pid, runtime, c));
    // Last, the three that are opened, once each: a build that names no pop-up hosts sends
    // a sign-in page to the browser too.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow https://velmora.example/a?b=c#d"));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow http://velmora.example/plain"));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "newwindow https://accounts.velmora.example/signin"));
    const int total = std::size(refused) + 3;
    EXPECT_EQ(rt::count(runtime, "newwindow returned 0x0"), total);
    EXPECT_EQ(rt::count(runtime, "newwindow.put_Handled 1"), total);
    ASSERT_TRUE(waitFor([] { return defaultBrowserLog().size() >= 3; },
                        [] { return "default browser log: " + lastLines(defaultBrowserLog()); }));
    auto opened = defaultBrowserLog(); // each is handed over on its own: any order
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"http://velmora.example/plain", "https://accounts.velmora.example/signin",
                                                "https://velmora.example/a?b=c#d"}));
    EXPECT_EQ(text(app.wnd), L"Velmora");
    EXPECT_TRUE(topWindows(app.proc.pid, L"VLPopup").empty());
    EXPECT_EQ(rt::count(runtime, "newwindow.GetDeferral"), 0);
    closeApp(app);
    EXPECT_EQ(defaultBrowserLog().size(), 3u); // nothing refused turned up late
    EXPECT_FALSE(exists(chrome + L".log"));
}

TEST(AppFullscreen, F11InTheWindowTogglesAndRestores) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    RECT framed = windowRect(app.wnd);
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(waitFor([&] { return isFullscreen(app.wnd); }, seenApp(app)));
    EXPECT_TRUE(IsWindowVisible(app.wnd));
    EXPECT_GE(rt::count(runtime, "controller.put_Bounds 0 0 " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " +
                                     std::to_string(GetSystemMetrics(SM_CYSCREEN))),
              1);
    // Any other key, and Alt+F11 reaching the window, get only the default handling.
    // The stand-in's command is a posted message too, so it is handled after them.
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F12, 0);
    PostMessageW(app.wnd, WM_SYSKEYDOWN, VK_F11, 1 << 29);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    EXPECT_TRUE(isFullscreen(app.wnd));
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(waitFor([&] { return isFramedAt(app.wnd, framed); }, seenApp(app)));

    // A maximised window comes back maximised. (Wine leaves such a window at the
    // monitor's size, still maximised, where Windows maximises it again; so here only
    // the state is checked, and the normal place it returns to afterwards.)
    ShowWindow(app.wnd, SW_MAXIMIZE);
    ASSERT_TRUE(waitFor([&] { return IsZoomed(app.wnd) && viewFillsClient(app.wnd); }, seenApp(app)));
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(waitFor([&] { return isFullscreen(app.wnd); }, seenApp(app)));
    PostMessageW(app.wnd, WM_KEYDOWN, VK_F11, 0);
    ASSERT_TRUE(waitFor(
        [&] {
            return IsZoomed(app.wnd) && (style(app.wnd) & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW &&
                   viewFillsClient(app.wnd);
        },
        seenApp(app)));
    ShowWindow(app.wnd, SW_RESTORE);
    ASSERT_TRUE(waitFor([&] { return isFramedAt(app.wnd, framed); }, seenApp(app)));
    closeApp(app);
}

TEST(AppFullscreen, F11FromThePageThroughTheAcceleratorEvent) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    RECT framed = windowRect(app.wnd);
    struct Step { const char* key; bool full; bool handled; };
    const Step steps[] = {
        {"0 122", true, true},   // F11 down
        {"1 122", true, true},   // F11 up: only marked
        {"2 122", false, true},  // Alt+F11 down
        {"3 122", false, true},  // Alt+F11 up
        {"0 123", false, false}, // F12: the page's
        {"2 122", true, true},
        {"0 122", false, true},
        {"0 122", true, true},   // held down: every repeat toggles
        {"0 122", false, true},
    };
    int handled = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, std::string("key ") + s.key));
        handled += s.handled;
        EXPECT_EQ(rt::count(runtime, "key.put_Handled 1"), handled);
        EXPECT_TRUE(waitFor([&] { return s.full ? isFullscreen(app.wnd) : isFramedAt(app.wnd, framed); }, seenApp(app)));
    }
    closeApp(app);
}

// The page's full screen (a video's button): the window follows it in and out as F11
// takes it; when the user had pressed F11 before, it stays in full screen after the page
// leaves its own; F11 while the page is in it takes the window out, and the page's
// leaving then changes nothing.
TEST(AppFullscreen, FollowsThePagesFullScreenUnlessTheUserChoseItFirst) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const RECT framed = windowRect(app.wnd);
    auto page = [&](bool in) { return rt::fire(app.proc.pid, runtime, in ? "fullscreen 1" : "fullscreen 0"); };
    auto f11 = [&] { return rt::fire(app.proc.pid, runtime, "key 0 122"); }; // key down, VK_F11, in the page
    struct Step { const char* what; std::function<testing::AssertionResult()> act; bool full; };
    const Step steps[] = {
        {"the page goes full screen", [&] { return page(true); }, true},
        {"and leaves it", [&] { return page(false); }, false},
        {"the user presses F11", f11, true},
        {"the page goes full screen too", [&] { return page(true); }, true},
        {"the page leaves it: the user's stays", [&] { return page(false); }, true},
        {"F11 again", f11, false},
        {"the page goes full screen once more", [&] { return page(true); }, true},
        {"F11 takes the window out", f11, false},
        {"the page leaves its own", [&] { return page(false); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.act());
        EXPECT_TRUE(waitFor([&] { return s.full ? isFullscreen(app.wnd) : isFramedAt(app.wnd, framed); }, seenApp(app)));
    }
    EXPECT_EQ(rt::count(runtime, "webview.get_ContainsFullScreenElement"), 6); // once per change
    closeApp(app);
}

TEST(AppView, FollowsTheWindowsSizeAndFocus) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    SetWindowPos(app.wnd, nullptr, 10, 20, 700, 500, SWP_NOZORDER);
    ASSERT_TRUE(waitFor([&] { return viewFillsClient(app.wnd); }, seenApp(app)));
    EXPECT_GE(rt::count(runtime, "controller.put_Bounds " + bounds(clientRect(app.wnd))), 1);
    ShowWindow(app.wnd, SW_MINIMIZE);
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "controller.put_Bounds 0 0 0 0") >= 1; }, seenApp(app)));
    ShowWindow(app.wnd, SW_RESTORE);
    ASSERT_TRUE(waitFor([&] { return viewFillsClient(app.wnd) && clientRect(app.wnd).right > 0; }, seenApp(app)));
    // Focus on the window is handed on to the view. The window's own focus changes
    // (Wine's, from the minimise and restore) may call it as well, at any moment: at
    // least one more call, not exactly one.
    int focusMoves = rt::count(runtime, "controller.MoveFocus 0");
    SendMessageW(app.wnd, WM_SETFOCUS, 0, 0);
    EXPECT_GE(rt::count(runtime, "controller.MoveFocus 0"), focusMoves + 1) << seenLog();
    // So is every activation (Alt+Tab, the taskbar, a click), so that the keyboard and a
    // screen reader are in the page after it.
    for (WPARAM how : {WPARAM(WA_ACTIVE), WPARAM(WA_CLICKACTIVE)}) {
        focusMoves = rt::count(runtime, "controller.MoveFocus 0");
        SendMessageW(app.wnd, WM_ACTIVATE, how, 0);
        EXPECT_GE(rt::count(runtime, "controller.MoveFocus 0"), focusMoves + 1) << how << "\n" << seenLog();
    }
    closeApp(app);
}

TEST(AppClose, ClosesTheControllerOnceAndExitsZero) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    closeApp(app);
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 1);
    EXPECT_FALSE(exists(chrome + L".log"));
    EXPECT_TRUE(defaultBrowserLog().empty());
}

TEST(AppClose, BeforeTheViewIsReadyEndsWithoutFallback) {
    // The controller never comes, so the window is closed while the app waits for it.
    installApp("controller=never");
    Proc p = startApp();
    HWND w = waitWindow(p.pid, L"VLApp");
    ASSERT_TRUE(w) << describeProcess(p);
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "environment-completed returned 0x0") == 1; }, seenLog));
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(p, 0));
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 0);
    EXPECT_EQ(rt::logSpan(runtime, "invoke controller", "invoke"), std::vector<std::string>{});
    EXPECT_FALSE(exists(chrome + L".log"));
    EXPECT_TRUE(defaultBrowserLog().empty());
}

// The window closed while the start still owes a completion, which the stand-in holds
// back until the window is being destroyed and so queues just before the loop ends:
// whatever stage the start had reached, the completion finds the app ending and starts
// nothing (no controller asked for, no view set up, no browser), and the app ends with 0.
TEST(AppClose, WithACompletionQueuedStartsNothing) {
    struct Case { const char* config; std::string reached; std::string held; };
    const Case cases[] = {
        {"environment=late", firstStart, "environment-completed"},
        {"controller=late", "environment-completed returned 0x0", "controller-completed"},
        // The environment completes inside the entry call, before it returns.
        {"environment=now\ncontroller=late", "environment-completed returned 0x0", "controller-completed"},
    };
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(rt::install(runtime, c.config));
        DeleteFileW((chrome + L".log").c_str());
        Proc p = startApp();
        HWND w = waitWindow(p.pid, L"VLApp");
        ASSERT_TRUE(w) << describeProcess(p);
        ASSERT_TRUE(waitFor([&] { return rt::count(runtime, c.reached) == 1; }, seenLog));
        PostMessageW(w, WM_CLOSE, 0, 0);
        EXPECT_TRUE(exitsWith(p, 0));
        // The held completion came, and was the last thing the app did.
        auto log = rt::log(runtime);
        auto from = std::find(log.begin(), log.end(), "invoke " + c.held + " 0x0 object");
        EXPECT_EQ(std::vector<std::string>(from, log.end()),
                  (std::vector<std::string>{"invoke " + c.held + " 0x0 object", c.held + " returned 0x0"}));
        EXPECT_FALSE(exists(chrome + L".log"));
        EXPECT_TRUE(defaultBrowserLog().empty());
    }
}

// Every way the runtime can fail to start ends in one start of the fallback browser,
// the window gone and the process ended with status 0.
struct FailureCase {
    const char* label;
    enum { config, noCompanion, noExport, notADll } kind;
    const char* setting;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

const FailureCase failureCases[] = {
    {"library_not_loadable", FailureCase::noCompanion, nullptr},
    {"library_not_a_dll", FailureCase::notADll, nullptr},
    {"library_without_entry_point", FailureCase::noExport, nullptr},
    {"entry_point_fails", FailureCase::config, "entry=fail"},
    {"entry_point_success_code_not_zero", FailureCase::config, "entry=sfalse"},
    {"environment_fails", FailureCase::config, "environment=fail"},
    {"environment_null", FailureCase::config, "environment=null"},
    {"environment_fails_with_object", FailureCase::config, "environment=failobj"},
    {"controller_fails", FailureCase::config, "controller=fail"},
    {"controller_null", FailureCase::config, "controller=null"},
    {"controller_fails_with_object", FailureCase::config, "controller=failobj"},
};

class AppFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(AppFailure, EndsInOneFallbackBrowserStart) {
    const FailureCase& c = GetParam();
    installApp(std::nullopt);
    const std::wstring dll = runtime + L"\\x64\\EmbeddedBrowserWebView.dll";
    switch (c.kind) {
    case FailureCase::config: ASSERT_TRUE(rt::install(runtime, c.setting)); break;
    case FailureCase::noCompanion: ASSERT_TRUE(rt::installWithoutCompanion(runtime)); break;
    case FailureCase::noExport: ASSERT_TRUE(copyTo(widen(VELMORA_BUILD_DIR "/tests/planted.dll"), dll)); break;
    case FailureCase::notADll: writeText(dll, "MZ not really"); break;
    }
    Proc p = startApp();
    EXPECT_TRUE(exitsWith(p, 0));
    // The window was showing while the runtime started. Where the stand-in runs, it saw
    // so; a library that cannot be loaded runs nothing in the app, and the window lives
    // too briefly there for any watch from outside to be sure of seeing it.
    if (c.kind == FailureCase::config) {
        auto log = rt::log(runtime);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "CreateWebViewEnvironmentWithOptionsInternal 1 0 C:\\lad\\Velmora options handler "
                          "(app window shown)");
    }
    expectOneFallbackStart();
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 0);
    // That window was not the user's to place.
    EXPECT_FALSE(exists(windowFile));
}

INSTANTIATE_TEST_SUITE_P(Modes, AppFailure, testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AppNoRuntime, StartsTheBrowserWithoutAnyWindow) {
    installApp(std::nullopt);
    ShownWatch shown(L"VLApp"); // can only miss a window, which makes no failure
    Proc p = startApp();
    EXPECT_TRUE(exitsWith(p, 0));
    expectOneFallbackStart();
    EXPECT_EQ(shown.count(p.pid), 0u);
}

// ---------------------------------------------------------------------------------------
// The runtime's processes failing while the app runs.

// What one failure event logs, from the stand-in's command to its end, with the app's
// calls between the event's kind being read and the handler returning.
std::vector<std::string> failureLog(const std::string& kind, const std::vector<std::string>& calls) {
    std::vector<std::string> out = {"command failed " + kind, "fire failed", "failed.get_ProcessFailedKind"};
    out.insert(out.end(), calls.begin(), calls.end());
    out.push_back("failed returned 0x0");
    out.push_back("done failed " + kind);
    return out;
}

// When a lost view's window goes, the focus falls back to the app window, which hands it
// on to the controller as always: a call on a lost object, harmless (its result is
// ignored), and only made when the view had the focus. Left out of the comparisons.
std::vector<std::string> withoutLostFocus(std::vector<std::string> lines) {
    std::erase(lines, "controller.MoveFocus 0 on a lost object");
    return lines;
}

// A page's renderer that exits is reloaded; the third exit within a minute hands over
// to the browser (whose start closes the window, and so the controller). A renderer
// reported unresponsive is neither reloaded at once nor counted, and kinds the app does
// not know change nothing.
TEST(AppProcessFailed, RendererExitsReloadUntilTheThirdInAMinute) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    struct Step { const char* kind; std::vector<std::string> calls; };
    const Step steps[] = {
        {"1", {"webview.Reload"}},
        {"3", {}},
        {"-1", {}},
        {"2", {}},
        {"2147483647", {}},
        {"1", {"webview.Reload"}},
        {"2", {}},
        {"1", {"controller.Close"}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::string("kind ") + st.kind);
        EXPECT_EQ(rt::fireAndLog(app.proc.pid, runtime, std::string("failed ") + st.kind),
                  failureLog(st.kind, st.calls));
    }
    EXPECT_TRUE(exitsWith(app.proc, 0));
    EXPECT_EQ(rt::count(runtime, "webview.Reload"), 2);
    expectOneFallbackStart();
}

// The browser process exiting takes every object of the runtime with it: the app closes
// the lost controller and starts the runtime again in the same window, as at its start,
// with the home page and the zoom in force. A second exit within a minute hands over to
// the browser instead.
TEST(AppProcessFailed, BrowserExitRestartsInTheSameWindowUntilTheSecondInAMinute) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "zoom 1.25"));
    ASSERT_EQ(readBytes(zoomFile), "1.250");
    const std::string hwnd = std::to_string(reinterpret_cast<uintptr_t>(app.wnd));

    const size_t mark = rt::log(runtime).size();
    EXPECT_EQ(withoutLostFocus(rt::fireAndLog(app.proc.pid, runtime, "failed 0")),
              failureLog("0", {"controller.Close on a lost object", firstStart, optionsRead, optionsAsked}));
    ASSERT_TRUE(waitFor([] { return rt::count(runtime, "controller.MoveFocus 0") == 2; }, seenApp(app)));
    std::vector<std::string> want = {
        "invoke environment-completed 0x0 object",
        "environment.AddRef",
        "environment.CreateCoreWebView2Controller " + hwnd + " (parent shown)",
        "environment-completed returned 0x0",
    };
    for (const std::string& line : controllerSetUp(app.wnd, "1.25")) want.push_back(line);
    EXPECT_EQ(rt::logSpan(runtime, "invoke environment-completed", "controller.MoveFocus", mark), want);
    // Of the lost objects only the controller was touched, to close it.
    auto log = withoutLostFocus(rt::log(runtime));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("lost") != std::string::npos; }),
              1);
    // The same window, filled by the new view, whose events reach the app again.
    EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
    EXPECT_TRUE(viewFillsClient(app.wnd));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "title Again"));
    EXPECT_EQ(text(app.wnd), L"Again");

    EXPECT_EQ(withoutLostFocus(rt::fireAndLog(app.proc.pid, runtime, "failed 0")),
              failureLog("0", {"controller.Close on a lost object"}));
    EXPECT_TRUE(exitsWith(app.proc, 0));
    EXPECT_EQ(rt::count(runtime, firstStart), 2);
    expectOneFallbackStart();
}

// A start after the browser's exit that fails at any step hands over to the browser, as
// a failed first start does.
TEST(AppProcessFailed, BrowserExitThenAFailedStartFallsBack) {
    const char* configs[] = {"entry=fail",      "entry=sfalse",    "environment=fail", "environment=null",
                             "controller=fail", "controller=null", "controller=failobj"};
    installApp();
    for (const char* config : configs) {
        SCOPED_TRACE(config);
        ASSERT_TRUE(rt::install(runtime));
        DeleteFileW((chrome + L".log").c_str());
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        rt::configure(runtime, config); // read at the next start
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "failed 0"));
        EXPECT_TRUE(exitsWith(app.proc, 0));
        EXPECT_EQ(rt::count(runtime, firstStart), 2) << seenLog();
        EXPECT_EQ(rt::count(runtime, "controller.AddRef"), 1) << seenLog();
        expectOneFallbackStart();
    }
}

// Failures reported late by the view of a start that a browser exit replaced: ignored,
// also while the new start has no view of its own, and never counted.
TEST(AppProcessFailed, EventsFromAReplacedViewChangeNothing) {
    struct Case { const char* restartWith; bool view; };
    const Case cases[] = {{"", true}, {"webview=null", false}};
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("restarted with \"") + c.restartWith + "\"");
        ASSERT_TRUE(rt::install(runtime));
        Running app = runApp();
        ASSERT_TRUE(app.wnd);
        rt::configure(runtime, c.restartWith); // read at the next start
        ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "failed 0"));
        ASSERT_TRUE(waitFor([] { return rt::count(runtime, "controller.MoveFocus 0") == 2; }, seenApp(app)));
        for (const char* kind : {"1", "1", "1", "0", "2"}) {
            const std::string command = std::string("failed-earlier ") + kind;
            EXPECT_EQ(rt::fireAndLog(app.proc.pid, runtime, command),
                      (std::vector<std::string>{"command " + command, "fire failed", "failed returned 0x0",
                                                "done " + command}));
        }
        // The new view's own renderer exits are reloaded: none of the above was counted.
        for (int i = 0; c.view && i < 2; i++)
            EXPECT_EQ(rt::fireAndLog(app.proc.pid, runtime, "failed 1"), failureLog("1", {"webview.Reload"}));
        EXPECT_EQ(rt::count(runtime, firstStart), 2) << seenLog();
        closeApp(app);
        EXPECT_FALSE(exists(chrome + L".log"));
    }
}

// The restart after a browser exit looks for the runtime again: an update may have
// brought a newer version (and removed the one in use).
TEST(AppProcessFailed, BrowserExitLooksForTheRuntimeAgain) {
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    const std::wstring newer = rt::versionFolder(lad, L"121.0.2277.83");
    ASSERT_TRUE(rt::install(newer));
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "failed 0"));
    ASSERT_TRUE(waitFor([&] { return rt::count(newer, "controller.MoveFocus 0") == 1; },
                        [&] { return rt::describeLog(newer) + "\n" + seenLog(); }));
    EXPECT_EQ(rt::count(newer, firstStart), 1);
    EXPECT_EQ(rt::count(runtime, firstStart), 1);
    EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
    closeApp(app);
    EXPECT_EQ(rt::count(newer, "controller.Close"), 1);
    EXPECT_FALSE(exists(chrome + L".log"));
}

// The renderer reported unresponsive again and again, as the runtime does until the page
// answers: a page busy for some seconds is left alone, one still hanging after 30 s is
// reloaded once, and neither counts toward the fallback. The stand-in reports on a timer
// in the app's process, so the timing is the app's own; each case runs for real, in a
// test of its own.
struct HangCase {
    const char* label;
    const char* series; // the stand-in's command
    Ms runs;
    int reports;
    // The reports fired before the one reload, when there is one: the report at 30 s
    // and the app's own look at that moment come in either order.
    std::optional<long> reloadAfter;
};
void PrintTo(const HangCase& c, std::ostream* os) { *os << c.label; }

const HangCase hangCases[] = {
    {"every_second_for_8_s", "unresponsive 1000 8000", 8000ms, 9, std::nullopt},
    {"every_5_s_for_35_s", "unresponsive 5000 35000", 35000ms, 8, 6},
};

class AppRendererHang : public testing::TestWithParam<HangCase> {};

TEST_P(AppRendererHang, IsReloadedOnlyWhenStillReportedAfterThirtySeconds) {
    const HangCase& c = GetParam();
    installApp();
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, c.series, c.runs));
    EXPECT_EQ(rt::count(runtime, "failed returned 0x0"), c.reports);
    EXPECT_EQ(rt::count(runtime, "webview.Reload"), c.reloadAfter ? 1 : 0) << seenLog();
    if (c.reloadAfter) {
        auto log = rt::log(runtime);
        auto before = std::count(log.begin(), std::find(log.begin(), log.end(), "webview.Reload"), "fire failed");
        EXPECT_TRUE(before == *c.reloadAfter || before == *c.reloadAfter + 1) << before << " reports before the reload";
    }
    EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
    closeApp(app);
    EXPECT_FALSE(exists(chrome + L".log"));
}

INSTANTIATE_TEST_SUITE_P(Reports, AppRendererHang, testing::ValuesIn(hangCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A runtime that accepts the start but never produces a controller: the browser takes
// over once the 30 seconds are up, and a completion arriving afterwards does nothing.
struct Unfinished {
    const char* label;
    const char* config;
};
void PrintTo(const Unfinished& c, std::ostream* os) { *os << c.label; }

const Unfinished unfinished[] = {
    {"environment_never_completes", "environment=never"},
    {"controller_completes_too_late", "controller=late"}, // once the window is being destroyed
};

class AppStartDeadline : public testing::TestWithParam<Unfinished> {};

TEST_P(AppStartDeadline, EndsInOneFallbackStartAfterThirtySeconds) {
    installApp(GetParam().config);
    const auto started = std::chrono::steady_clock::now();
    Proc p = startApp();
    ASSERT_TRUE(waitWindow(p.pid, L"VLApp")) << describeProcess(p);
    EXPECT_TRUE(exitsWith(p, 0, 30000ms + patience));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 30000ms);
    expectOneFallbackStart();
    EXPECT_EQ(rt::count(runtime, "controller.AddRef"), 0) << seenLog();
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 0) << seenLog();
    EXPECT_FALSE(exists(windowFile));
    if (std::string(GetParam().config) == "controller=late") {
        EXPECT_EQ(rt::logSpan(runtime, "invoke controller-completed", "controller-completed returned"),
                  (std::vector<std::string>{"invoke controller-completed 0x0 object",
                                            "controller-completed returned 0x0"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, AppStartDeadline, testing::ValuesIn(unfinished),
                         [](const auto& info) { return std::string(info.param.label); });

// A runtime that completes the whole start inside the entry call: the deadline, armed
// before that call, is stopped by then and never closes the working window.
TEST(AppStartInsideTheEntryCall, KeepsTheWindowPastTheDeadline) {
    installApp("environment=now\ncontroller=now");
    Running app = runApp();
    ASSERT_TRUE(app.wnd);
    // The deadline was armed before the view was set up: 30 s from now it has passed,
    // and 5 s more leave the time for a fallback to have closed the window.
    EXPECT_FALSE(waitExit(app.proc, 35000ms)) << seenLog();
    EXPECT_EQ(topWindows(app.proc.pid, L"VLApp"), std::vector<HWND>{app.wnd});
    closeApp(app);
    EXPECT_FALSE(exists(chrome + L".log"));
    EXPECT_EQ(rt::count(runtime, "controller.Close"), 1);
}

} // namespace
