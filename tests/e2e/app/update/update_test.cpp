// The signed self-update under Wine, against the loopback server of
// tests/tools/updateserver.py that the CTest wrapper starts around each case: the check
// one request after the first page load, never before and never while its interval or
// back-off lasts, nothing downloaded or installed for any manifest or download the rules
// refuse, the verified download's installer started when the window closes (or at the
// next start, with --launch, when the close never came), and none of it in a build
// without an update address. Until the silent installer is there, the served installer is
// the fake browser, which records its command line beside itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "checks.h"
#include "cmdline.h"
#include "installedapp.h"
#include "runtime.h"
#include "settings.h"
#include "updatetiming.h"
#include "win.h"

using namespace drv;
using namespace installed;

namespace {

const std::wstring updatesExe = widen(VELMORA_BUILD_DIR "/tests/updates/Velmora.exe");
const std::wstring updateFolder = dataFolder + L"\\update";
const std::wstring download = updateFolder + L"\\Velmora-1.4.exe";
const std::wstring stateFile = updateFolder + L"\\state.txt";
// A second of the update's waits lasts 50 ms: the check comes 0.5 s after the page
// loaded, the first back-off lasts 3 minutes and the interval 72.
const std::wstring secondMs = L"50";
constexpr Ms delay = 500ms;

std::string server() { return envVar("VELMORA_UPDATE_SERVER"); }
std::wstring files() {
    std::wstring root = widen(envVar("VELMORA_UPDATE_ROOT"));
    std::replace(root.begin(), root.end(), L'/', L'\\');
    return L"Z:" + root + L"\\files";
}

// What the server answers for /name, and how (see updateserver.py).
void serve(const std::string& name, const std::string& bytes, const std::string& how = "") {
    writeText(files() + L"\\" + widen(name), bytes);
    std::wstring howFile = files() + L"\\" + widen(name) + L".how";
    if (how.empty()) DeleteFileW(howFile.c_str());
    else writeText(howFile, how);
}

std::vector<std::string> requests() {
    std::vector<std::string> lines;
    std::string all = readBytes(files() + L"\\..\\requests.log").value_or("");
    for (size_t start = 0, nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(all.substr(start, nl - start));
    return lines;
}

std::string seenRequests() {
    std::string out = "requests:";
    for (const std::string& r : requests()) out += "\n  " + r;
    return out + "\nstate: " + readBytes(stateFile).value_or("(none)");
}

// The manifest, its lines as given; the server fills in its address and the file's size
// and hash, and signs it when asked.
std::string manifest(const std::string& version = "1.4", const std::string& more = "") {
    return "velmora-update 1\nversion " + version + "\nhome " + homeUrl +
           "\nurl @server@/setup.exe\nsize @size:setup.exe@\nsha256 @sha256:setup.exe@\n" + more;
}

// A newer release, signed by the build's first key, with the installer stand-in.
void serveRelease(const std::string& key = "first") {
    serve("setup.exe", readBytes(fakeBrowserExe()).value_or(""));
    serve("update.txt", manifest(), "sign " + key);
}

std::map<std::wstring, std::wstring> updateEnv() {
    return {{L"VELMORA_TEST_UPDATE_URL", widen(server() + "/update.txt")},
            {L"VELMORA_TEST_UPDATE_SECOND_MS", secondMs}};
}

std::vector<std::wstring> updateFiles() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((updateFolder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

UpdateState state() { return parseState(readBytes(stateFile).value_or("")); }

// The installer as the app starts it: the download, silent, logging into the update
// folder.
std::wstring installerCommand(bool launch) {
    std::string path = narrow(download);
    return widen(quoteArg(path) + " --silent " + quoteArg("--log=" + narrow(updateFolder) + "\\install.log") +
                 (launch ? " --launch" : ""));
}

// The installed test build started, its view set up, and its page loaded: the check is
// then armed.
Running startLoaded(const std::map<std::wstring, std::wstring>& env = updateEnv()) {
    Running app = runApp(env);
    EXPECT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    return app;
}

// A check has been made and recorded.
bool checked() { return state().last > 0; }

// The update build installed and started, a newer release served, and its download
// verified.
Running downloaded() {
    installApp("", "kmr", updatesExe);
    serveRelease();
    Running app = startLoaded();
    EXPECT_TRUE(waitFor([] { return state().ready == "1.4" && exists(download); }, seenRequests));
    return app;
}

TEST(Update, ValidNewerReleaseDownloadsAfterThePageLoadedAndInstallsOnClose) {
    installApp("", "kmr", updatesExe);
    serveRelease();
    Running app = runApp(updateEnv());
    ASSERT_TRUE(app.wnd);
    // Started and shown, but no page yet: no request, however long.
    EXPECT_FALSE(waitUntil([] { return !requests().empty(); }, delay * 3)) << seenRequests();
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    ASSERT_TRUE(waitFor([] { return exists(download) && state().ready == "1.4"; }, seenRequests));
    const std::string agent = std::string(" Velmora/") + appVersion;
    EXPECT_EQ(requests(), (std::vector<std::string>{"GET /update.txt" + agent, "GET /setup.exe" + agent}));
    EXPECT_EQ(updateFiles(), (std::vector<std::wstring>{L"Velmora-1.4.exe", L"state.txt"}));
    // A later page load starts no second check.
    ASSERT_TRUE(rt::fire(app.proc.pid, runtime, "navigated"));
    EXPECT_FALSE(waitUntil([] { return requests().size() > 2; }, delay * 3)) << seenRequests();
    closeApp(app);
    ASSERT_TRUE(waitFor([] { return !fakeBrowserLog(download).empty(); }, seenRequests));
    EXPECT_EQ(fakeBrowserLog(download), std::vector<std::wstring>{installerCommand(false)});
    EXPECT_EQ(state().started, "1.4");
}

// What the server answers, and what the app must make of it: nothing downloaded,
// nothing installed, nothing left but the state; a failure backs off, an answer that
// offers nothing newer is a success.
struct Refusal {
    const char* name;
    std::function<void()> serveIt;
    size_t requests; // the manifest alone, or the download too
    bool failure;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::string installerBytes() { return readBytes(fakeBrowserExe()).value_or(""); }

// Lines of a key the app does not know, 345 bytes each.
std::string padding(int lines) {
    std::string pad;
    for (int i = 0; i < lines; i++) pad += "pad " + std::string(340, 'p') + "\n";
    return pad;
}

// The release, with `from` in its manifest replaced by `to` before it is signed.
void serveChanged(const std::string& from, const std::string& to) {
    serveRelease();
    std::string m = manifest();
    m.replace(m.find(from), from.size(), to);
    serve("update.txt", m, "sign first");
}

const Refusal refusals[] = {
    {"BadSignature",
     [] {
         serveRelease();
         serve("update.txt", manifest() + "signature " + std::string(128, '1') + "\n", "expand");
     },
     1, true},
    {"UnknownKey", [] { serveRelease("unknown"); }, 1, true},
    {"AnotherHome", [] { serveChanged(homeUrl, "https://other.example/home"); }, 1, true},
    {"EqualVersion", [] { serveChanged("version 1.4", std::string("version ") + appVersion); }, 1, false},
    {"LowerVersion", [] { serveChanged("version 1.4", "version 0.9"); }, 1, false},
    {"SizeTooLarge", [] { serveChanged("@size:setup.exe@", std::to_string(installerBytes().size() + 1)); }, 2, true},
    {"SizeTooSmall", [] { serveChanged("@size:setup.exe@", std::to_string(installerBytes().size() - 1)); }, 2, true},
    {"HashMismatch",
     [] {
         serve("other.bin", "another file");
         serveChanged("@sha256:setup.exe@", "@sha256:other.bin@");
     },
     2, true},
    {"DownloadCutOff",
     [] {
         serveRelease();
         serve("setup.exe", installerBytes(), "cut 10000");
     },
     2, true},
    {"ManifestOver4096Bytes", [] { serveChanged("sha256", padding(12) + "sha256"); }, 1, true},
    {"HttpUrl", [] { serveChanged("@server@", "http://velmora.example"); }, 1, true},
    {"RedirectToHttp",
     [] {
         serveChanged("@server@/setup.exe", "@server@/moved.exe");
         serve("moved.exe", "", "redirect " + server() + "/setup.exe");
     },
     2, true},
    {"ManifestRedirectToHttp", [] { serve("update.txt", "", "redirect " + server() + "/real.txt"); }, 1, true},
    {"Status500", [] { serve("update.txt", "", "status 500"); }, 1, true},
    // A good manifest of 3 KB at 11 s a kilobyte: not all there within the 30 s it has.
    {"ManifestTooSlow",
     [] {
         serveRelease();
         serve("update.txt", manifest("1.4", padding(7)), "sign first\nslow 11000");
     },
     1, true},
    {"Missing", [] {}, 1, true},
};

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, NothingDownloadedInstalledOrLeft) {
    const Refusal& r = GetParam();
    installApp("", "kmr", updatesExe);
    r.serveIt();
    Running app = startLoaded();
    ASSERT_TRUE(app.wnd);
    // A slow manifest is given up on after its 30 s.
    ASSERT_TRUE(waitFor(checked, seenRequests, 60s));
    EXPECT_EQ(requests().size(), r.requests) << seenRequests();
    UpdateState s = state();
    EXPECT_EQ(s.failures, r.failure ? 1 : 0);
    EXPECT_EQ(s.wait, r.failure ? 3600 : s.wait);
    EXPECT_GE(s.wait, r.failure ? 3600 : 24 * 3600);
    EXPECT_EQ(s.ready, "");
    EXPECT_EQ(updateFiles(), std::vector<std::wstring>{L"state.txt"});
    closeApp(app);
    EXPECT_EQ(updateFiles(), std::vector<std::wstring>{L"state.txt"});
    // Within the back-off (or the interval), a new start makes no request.
    serveRelease();
    Running again = startLoaded();
    EXPECT_FALSE(waitUntil([&] { return requests().size() > r.requests; }, delay * 3)) << seenRequests();
    closeApp(again);
    EXPECT_EQ(updateFiles(), std::vector<std::wstring>{L"state.txt"});
}

INSTANTIATE_TEST_SUITE_P(Update, Refused, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Update, SecondKeyOfATwoKeyBuildIsAccepted) {
    installApp("", "kmr", updatesExe);
    serveRelease("second");
    Running app = startLoaded();
    ASSERT_TRUE(waitFor([] { return state().ready == "1.4" && exists(download); }, seenRequests));
    closeApp(app);
}

struct Off {
    const char* name;
    HKEY root;
    const wchar_t* key;
};
void PrintTo(const Off& o, std::ostream* os) { *os << o.name; }

class TurnedOff : public testing::TestWithParam<Off> {};

TEST_P(TurnedOff, MakesNoRequest) {
    DWORD zero = 0;
    ASSERT_EQ(RegSetKeyValueW(GetParam().root, GetParam().key, L"Updates", REG_DWORD, &zero, sizeof zero), ERROR_SUCCESS);
    installApp("", "kmr", updatesExe);
    serveRelease();
    Running app = startLoaded();
    EXPECT_FALSE(waitUntil([] { return !requests().empty(); }, delay * 4)) << seenRequests();
    closeApp(app);
    EXPECT_TRUE(requests().empty()) << seenRequests();
}

INSTANTIATE_TEST_SUITE_P(Update, TurnedOff,
                         testing::Values(Off{"User", HKEY_CURRENT_USER, L"Software\\Velmora"},
                                         Off{"Policy", HKEY_LOCAL_MACHINE, L"Software\\Policies\\Velmora"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Downloaded and verified, but the window never closed (the machine went down): the next
// start installs it before any window, and the installer opens the new version.
TEST(Update, DownloadLeftByAMissedCloseIsInstalledAtTheNextStartWithLaunch) {
    Running app = downloaded();
    ASSERT_TRUE(exists(download));
    kill(app.proc);
    EXPECT_TRUE(fakeBrowserLog(download).empty());
    Proc again = startApp(updateEnv());
    EXPECT_TRUE(exitsWith(again, 0));
    EXPECT_TRUE(topWindows(again.pid, L"VLApp").empty());
    ASSERT_TRUE(waitFor([] { return !fakeBrowserLog(download).empty(); }, seenRequests));
    EXPECT_EQ(fakeBrowserLog(download), std::vector<std::wstring>{installerCommand(true)});
    // No check of its own: the only requests are the first start's.
    EXPECT_EQ(requests().size(), 2u) << seenRequests();
}

// A close that is no time for an install: the session ending, or another installer of
// Velmora running (its lock held). Nothing starts; the download stays for later.
struct NoTime {
    const char* name;
    bool sessionEnds;
};
void PrintTo(const NoTime& n, std::ostream* os) { *os << n.name; }

class CloseWithoutInstall : public testing::TestWithParam<NoTime> {};

TEST_P(CloseWithoutInstall, StartsNothingAndKeepsTheDownload) {
    Running app = downloaded();
    ASSERT_TRUE(exists(download));
    HANDLE lock = nullptr;
    if (GetParam().sessionEnds) {
        SendMessageW(app.wnd, WM_QUERYENDSESSION, 0, 0);
        SendMessageW(app.wnd, WM_ENDSESSION, TRUE, 0);
    } else {
        lock = CreateMutexW(nullptr, FALSE, widen("Local\\Velmora-setup-" + currentUserSid()).c_str());
        ASSERT_TRUE(lock);
    }
    closeApp(app);
    EXPECT_TRUE(exists(download));
    EXPECT_EQ(state().ready, "1.4");
    EXPECT_EQ(state().started, "");
    EXPECT_TRUE(fakeBrowserLog(download).empty());
    if (lock) CloseHandle(lock);
}

INSTANTIATE_TEST_SUITE_P(Update, CloseWithoutInstall,
                         testing::Values(NoTime{"SessionEnds", true}, NoTime{"AnotherInstallerRuns", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The download changed after it was verified: it is not started, and it goes.
TEST(Update, DownloadChangedSinceItsCheckIsNotStarted) {
    Running app = downloaded();
    ASSERT_TRUE(exists(download));
    std::string bytes = readBytes(download).value_or("");
    bytes[bytes.size() / 2] ^= 1;
    writeText(download, bytes);
    closeApp(app);
    EXPECT_FALSE(exists(download));
    EXPECT_TRUE(fakeBrowserLog(download).empty());
    EXPECT_EQ(state().ready, "");
}

// The installer ran at the close and this version is still the installed one: it failed,
// and that version is never tried again (unless another installer was running then,
// which is tried at the next close).
struct Outcome {
    const char* name;
    const char* log; // what the installer left in install.log; null: nothing
    bool retried;
};
void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

class AfterInstall : public testing::TestWithParam<Outcome> {};

TEST_P(AfterInstall, FailedVersionIsNotRetried) {
    Running app = downloaded();
    ASSERT_TRUE(exists(download));
    closeApp(app);
    ASSERT_TRUE(waitFor([] { return fakeBrowserLog(download).size() == 1; }, seenRequests));
    if (GetParam().log) writeText(updateFolder + L"\\install.log", GetParam().log);
    // The next start opens its window as usual, with no installer before it; the
    // stand-in's record in the update folder goes with what the start cleans up.
    Running again = runApp(updateEnv());
    ASSERT_TRUE(again.wnd);
    EXPECT_TRUE(fakeBrowserLog(download).empty());
    UpdateState s = state();
    EXPECT_EQ(s.failed, GetParam().retried ? "" : "1.4");
    EXPECT_EQ(exists(download), GetParam().retried);
    closeApp(again);
    // Only the version that met another installer is started again, at this close.
    if (GetParam().retried) {
        ASSERT_TRUE(waitFor([] { return fakeBrowserLog(download).size() == 1; }, seenRequests));
        EXPECT_EQ(fakeBrowserLog(download), std::vector<std::wstring>{installerCommand(false)});
    } else {
        EXPECT_FALSE(exists(download));
        EXPECT_TRUE(fakeBrowserLog(download).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Update, AfterInstall,
                         testing::Values(Outcome{"Failed", "12:00:00 install failed\n12:00:00 exit 1603\n", false},
                                         Outcome{"NoLog", nullptr, false},
                                         Outcome{"AnotherInstallerRan", "12:00:00 exit 1618\n", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The DLLs a start of the installed app loads up to its view being set up, and then,
// once its page has loaded, until `after` holds (or its deadline passes).
struct Loaded {
    std::vector<std::wstring> atStart, afterPage;
};
Loaded watchLoads(const std::wstring& from, const std::function<bool(const std::vector<std::wstring>&)>& after,
                  Ms patienceAfter) {
    installApp("", "kmr", from);
    std::map<std::wstring, std::wstring> env = updateEnv();
    env.insert({{L"LOCALAPPDATA", lad}, {L"ProgramFiles", pf}, {L"ProgramFiles(x86)", L""}});
    rt::clearLog(runtime);
    LoadWatch watch(exe, {}, env);
    Loaded l;
    EXPECT_TRUE(watch.proc.handle);
    EXPECT_TRUE(waitFor([] { return rt::count(runtime, "controller.MoveFocus 0") >= 1; }, seenLog));
    l.atStart = watch.loaded();
    EXPECT_TRUE(rt::fire(watch.proc.pid, runtime, "navigated"));
    waitUntil([&] { return after(watch.loaded()); }, patienceAfter);
    l.afterPage = watch.loaded();
    return l;
}

bool has(const std::vector<std::wstring>& loaded, const wchar_t* dll) {
    return std::find(loaded.begin(), loaded.end(), dll) != loaded.end();
}

std::string names(const std::vector<std::wstring>& loaded) {
    std::string out;
    for (const std::wstring& n : loaded) out += " " + narrow(n);
    return out;
}

// A build without VELMORA_UPDATE_URL (the release build, as configured for the suite)
// never loads WinHTTP and asks nothing, also well after its page loaded; the update build
// loads no DLL the release does not up to its view being set up, and WinHTTP and BCrypt
// only for its check.
TEST(Update, ReleaseBuildNeverLoadsWinHttpAndUpdateBuildOnlyAfterThePageLoaded) {
    Loaded release = watchLoads(
        velmoraExe(), [](const auto& loaded) { return has(loaded, L"winhttp.dll") || !requests().empty(); },
        delay * 20);
    EXPECT_FALSE(has(release.afterPage, L"winhttp.dll")) << names(release.afterPage);
    EXPECT_TRUE(requests().empty()) << seenRequests();
    Loaded updating = watchLoads(
        updatesExe, [](const auto& loaded) { return has(loaded, L"winhttp.dll") && checked(); }, patience);
    std::vector<std::wstring> added;
    for (const std::wstring& dll : updating.atStart)
        if (!has(release.atStart, dll.c_str())) added.push_back(dll);
    EXPECT_EQ(names(added), "") << "release:" << names(release.atStart) << "\nupdate build:" << names(updating.atStart);
    EXPECT_TRUE(has(updating.afterPage, L"winhttp.dll")) << names(updating.afterPage) << "\n" << seenRequests();
    EXPECT_TRUE(checked()) << seenRequests();
}


// With the real silent installer: the app installed as a user installs it, a newer
// release (the update build as version 1.4) served, and the close installs it.
namespace real {

const std::wstring nextExe = widen(VELMORA_BUILD_DIR "/tests/next/Velmora.exe");
const std::wstring setup = L"C:\\Downloads\\Velmora-setup.exe";
const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

std::wstring displayVersion() {
    wchar_t buf[64];
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_CURRENT_USER, uninstallKey.c_str(), L"DisplayVersion", RRF_RT_REG_SZ, nullptr, buf, &size))
        return L"";
    return buf;
}

std::optional<int64_t> installerExit() {
    return installExitCode(readBytes(updateFolder + L"\\install.log").value_or(""));
}

std::string seenInstall() {
    return seenRequests() + "\ninstall.log: " + readBytes(updateFolder + L"\\install.log").value_or("(none)") +
           "\nDisplayVersion: " + narrow(displayVersion());
}

// The update build installed silently into appDir, with the stand-in runtime.
void installForReal(const std::vector<std::wstring>& more = {}) {
    ASSERT_TRUE(copyTo(updatesExe, setup));
    std::vector<std::wstring> args = {L"--silent", L"--lang=kmr", L"--dir=" + appDir};
    args.insert(args.end(), more.begin(), more.end());
    Proc p = start(setup, args, {{L"LOCALAPPDATA", lad}});
    ASSERT_TRUE(exitsWith(p, 0));
    ASSERT_EQ(displayVersion(), widen(appVersion));
    ASSERT_TRUE(rt::install(runtime));
    serve("setup.exe", readBytes(nextExe).value_or(""));
    serve("update.txt", manifest(), "sign first");
}

TEST(UpdateInstall, NewerReleaseIsInstalledOnCloseAndItsFirstStartCleansUp) {
    installForReal();
    Running app = startLoaded();
    ASSERT_TRUE(app.wnd);
    ASSERT_TRUE(waitFor([] { return state().ready == "1.4" && exists(download); }, seenRequests));
    closeApp(app);
    const std::string placeBefore = readBytes(windowFile).value_or("(none)");
    const std::string zoomBefore = readBytes(zoomFile).value_or("(none)");
    ASSERT_TRUE(waitFor([] { return installerExit() == 0; }, seenInstall));
    EXPECT_EQ(displayVersion(), L"1.4");
    EXPECT_TRUE(readBytes(exe) == readBytes(nextExe)) << "the installed executable is not the new release";
    // Its window and zoom are the app's as it closed.
    EXPECT_EQ(readBytes(windowFile).value_or("(none)"), placeBefore);
    EXPECT_EQ(readBytes(zoomFile).value_or("(none)"), zoomBefore);
    // The new version's first start: nothing left in the update folder but state and log.
    Running next = runApp(updateEnv());
    ASSERT_TRUE(next.wnd);
    EXPECT_EQ(updateFiles(), (std::vector<std::wstring>{L"install.log", L"state.txt"}));
    EXPECT_EQ(state().ready, "");
    closeApp(next);
    EXPECT_EQ(updateFiles(), (std::vector<std::wstring>{L"install.log", L"state.txt"}));
}

TEST(UpdateInstall, MissedCloseInstallsAtTheNextStartAndOpensTheNewVersion) {
    installForReal();
    Running app = startLoaded();
    ASSERT_TRUE(waitFor([] { return state().ready == "1.4" && exists(download); }, seenRequests));
    kill(app.proc);
    Proc again = startApp(updateEnv());
    EXPECT_TRUE(exitsWith(again, 0));
    ASSERT_TRUE(waitFor([] { return installerExit() == 0; }, seenInstall));
    EXPECT_EQ(displayVersion(), L"1.4");
    // --launch: the installed new version opens by itself.
    HWND wnd = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            auto windows = topWindows(0, L"VLApp");
            wnd = windows.empty() ? nullptr : windows[0];
            return wnd && IsWindowVisible(wnd);
        },
        seenInstall));
    EXPECT_TRUE(waitFor([] { return updateFiles() == std::vector<std::wstring>{L"install.log", L"state.txt"}; },
                        seenInstall));
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    PostMessageW(wnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    CloseHandle(h);
}

// Installed with --no-updates: the app never asks.
TEST(UpdateInstall, NoUpdatesSwitchMakesNoRequest) {
    installForReal({L"--no-updates"});
    Running app = startLoaded();
    ASSERT_TRUE(app.wnd);
    EXPECT_FALSE(waitUntil([] { return !requests().empty(); }, delay * 4)) << seenRequests();
    closeApp(app);
    EXPECT_TRUE(requests().empty()) << seenRequests();
}

} // namespace real

} // namespace
