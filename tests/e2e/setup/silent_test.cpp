// The installer run without a person: the silent switches of deployment tools and package
// managers, through the real executable. No window at any moment, an exit code that says
// how it went, a log that says why, and nothing written for a command line it refuses.
#include <gtest/gtest.h>

#include <objbase.h>

#include "checks.h"
#include "driver.h"
#include "installation.h"
#include "installedapp.h"
#include "lang_order.h"
#include "runtime.h"
#include "settings.h"
#include "shell.h"
#include "setup_ui.h"

using namespace drv;
using namespace inst;

namespace {

// The installer as a user downloads it: not named Velmora.exe, so never the installed app.
const std::wstring setup = L"C:\\Downloads\\Velmora-setup.exe";
const std::wstring logFile = L"C:\\logs\\install.log";

std::wstring localAppData() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, MAX_PATH);
    return std::wstring(buf, n);
}

std::wstring defaultDir() { return localAppData() + L"\\Programs\\Velmora"; }

struct SetupRun {
    std::optional<DWORD> code;
    size_t windowsShown = 0; // visible top-level windows of the installer, at any moment
    std::vector<std::string> log;
};

std::string seenLog(const std::vector<std::string>& log) { return "log: " + lastLines(log, 30); }

// Runs the installer with these arguments to its end, watching every top-level window
// it shows.
SetupRun runSetup(const std::vector<std::wstring>& args, const std::map<std::wstring, std::wstring>& env = {}) {
    SetupRun r;
    if (!exists(setup)) copyTo(velmoraExe(), setup);
    makeDirs(L"C:\\logs");
    ShownWatch watch(L"");
    Proc p = start(setup, args, env);
    r.code = waitExit(p);
    r.windowsShown = watch.count(p.pid);
    r.log = textLines(logFile);
    return r;
}

std::vector<std::wstring> withLog(std::vector<std::wstring> args) {
    args.push_back(L"--log=" + logFile);
    return args;
}

bool logHas(const std::vector<std::string>& log, const std::string& part) {
    for (const std::string& line : log)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

struct FreshCase {
    const char* label;
    std::vector<std::wstring> args;
    std::wstring dir; // empty: the default folder
    const char* lang;
    bool desktop;
};

void PrintTo(const FreshCase& c, std::ostream* os) { *os << c.label; }

const FreshCase freshCases[] = {
    {"defaults", {L"--silent"}, L"", "ckb", true},
    {"folder_language_no_desktop", {L"--silent", L"--dir=" + oddParent, L"--lang=kmr", L"--no-desktop-icon"},
     oddParent + L"\\Velmora", "kmr", false},
    // The forms other installers' users type: slashes, capitals, a language tag.
    {"slash_forms", {L"/VERYSILENT", L"/SUPPRESSMSGBOXES", L"/NORESTART", L"/D=C:\\Apps\\Velmora", L"/LANG=KMR-ARAB"},
     L"C:\\Apps\\Velmora", "bad", true},
};

class SilentInstall : public testing::TestWithParam<FreshCase> {};

TEST_P(SilentInstall, InstallsWithoutAnyWindow) {
    const FreshCase& c = GetParam();
    SetupRun r = runSetup(withLog(c.args));
    EXPECT_EQ(r.code, 0u) << seenLog(r.log);
    EXPECT_EQ(r.windowsShown, 0u);
    const std::wstring dir = c.dir.empty() ? defaultDir() : c.dir;
    expectInstalled(dir, c.lang, *readBytes(velmoraExe()), c.desktop);
    ASSERT_FALSE(r.log.empty());
    EXPECT_TRUE(r.log.back().ends_with(" exit 0")) << seenLog(r.log);
    for (const char* step : {"making the folder", "writing Velmora.exe", "writing the uninstall entry"})
        EXPECT_TRUE(logHas(r.log, step)) << step << "; " << seenLog(r.log);
}

INSTANTIATE_TEST_SUITE_P(Table, SilentInstall, testing::ValuesIn(freshCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SilentInstallLaunch, StartsTheInstalledCopy) {
    const std::map<std::wstring, std::wstring> env = {{L"ProgramFiles", L"C:\\pf"}, {L"ProgramFiles(x86)", L""}};
    const std::wstring chrome = L"C:\\pf\\Google\\Chrome\\Application\\chrome.exe";
    ASSERT_TRUE(copyTo(fakeBrowserExe(), chrome));
    SetupRun r = runSetup({L"--silent", L"--launch", L"--dir=C:\\Apps"}, env);
    EXPECT_EQ(r.code, 0u);
    // With no runtime to find, the installed copy falls back to the browser: it ran as the app.
    EXPECT_TRUE(waitFor([&] { return !fakeBrowserLog(chrome).empty(); },
                        [] { return "no browser started: " + lastLines(defaultBrowserLog()); }));
}

// A command line it does not understand writes nothing at all, and says which switch.
struct BadCase {
    const char* label;
    std::wstring arg;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

const BadCase badCases[] = {
    {"unknown_switch", L"--bogus"},
    {"bad_language", L"--lang=xx"},
    {"device_name", L"--dir=C:\\CON"},
    {"relative_path", L"--dir=Apps\\Velmora"},
    {"device_path", L"--dir=\\\\?\\C:\\Apps"},
    {"empty_value", L"--dir="},
    {"all_users", L"/ALLUSERS"},
    {"value_for_a_flag", L"--silent=yes"},
    // LOCALAPPDATA\Velmora is the data folder, which the uninstaller deletes whole.
    {"the_data_folder", L"--dir=" + localAppData()},
};

class SilentInstallRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(SilentInstallRefuses, BadCommandLineWritesNothing) {
    const BadCase& c = GetParam();
    const std::wstring programs = defaultDir() + L"\\..";
    SetupRun r = runSetup(withLog({L"--silent", c.arg}));
    EXPECT_EQ(r.code, 87u) << seenLog(r.log);
    EXPECT_EQ(r.windowsShown, 0u);
    EXPECT_TRUE(logHas(r.log, narrow(c.arg.substr(c.arg.find(L'=') + 1)))) << seenLog(r.log);
    EXPECT_TRUE(r.log.back().ends_with(" exit 87")) << seenLog(r.log);
    EXPECT_FALSE(exists(defaultDir())) << describeFolder(programs);
    // C:\CON names the console device: only a listing sees a folder made there.
    WIN32_FIND_DATAW fd;
    HANDLE found = FindFirstFileW(L"C:\\CON*", &fd);
    EXPECT_EQ(found, INVALID_HANDLE_VALUE) << narrow(fd.cFileName);
    if (found != INVALID_HANDLE_VALUE) FindClose(found);
    expectNoShortcutsOrEntry();
    EXPECT_FALSE(regValueNames(L"Software\\Velmora"));
}

INSTANTIATE_TEST_SUITE_P(Table, SilentInstallRefuses, testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.label); });

// An upgrade is the same command again: what the earlier installation chose is kept, and
// the app that runs from it ends as its close button would end it (its zoom and window kept).
TEST(SilentUpgrade, ClosesTheRunningAppAndKeepsTheEarlierChoices) {
    installed::installApp("", "bad");
    ASSERT_TRUE(setRegString(HKEY_CURRENT_USER, uninstallKey, L"InstallLocation", installed::appDir));
    ASSERT_TRUE(setRegString(HKEY_CURRENT_USER, uninstallKey, L"DisplayVersion", L"0.9"));
    auto app = installed::runApp();
    ASSERT_TRUE(app.wnd);

    SetupRun r = runSetup(withLog({L"--silent"}), {{L"LOCALAPPDATA", installed::lad}});
    EXPECT_EQ(r.code, 0u) << seenLog(r.log);
    EXPECT_TRUE(exitsWith(app.proc, 0));
    EXPECT_TRUE(exists(installed::windowFile)) << "the app did not end as its close button ends it";
    // No desktop shortcut before: none after.
    expectInstalled(installed::appDir, "bad", *readBytes(velmoraExe()), false);
    EXPECT_TRUE(leftAside(installed::appDir).empty()) << describeFolder(installed::appDir);
}

// The installed executable held by another program that lets others only read it: the
// upgrade gives everything back and says why.
TEST(SilentUpgrade, RollsBackWhenTheExecutableIsHeld) {
    const std::wstring dir = L"C:\\Apps\\Velmora";
    SetupRun first = runSetup({L"--silent", L"--dir=" + dir, L"--lang=kmr"});
    ASSERT_EQ(first.code, 0u);
    writeText(dir + L"\\Velmora.exe", "old program");
    Handle held(CreateFileW((dir + L"\\Velmora.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr));
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    SetupRun r = runSetup(withLog({L"--silent"}));
    EXPECT_EQ(r.code, 1603u) << seenLog(r.log);
    EXPECT_TRUE(logHas(r.log, "error 32")) << seenLog(r.log);
    held.reset();
    EXPECT_EQ(readBytes(dir + L"\\Velmora.exe"), "old program");
    EXPECT_FALSE(exists(dir + L"\\Velmora.exe.new"));
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), "kmr");
}

// A --dir other than the earlier installation's moves it: nothing of it stays in the old
// folder, but the user's own file there does.
TEST(SilentUpgrade, MovesTheInstallationToAnotherFolder) {
    const std::wstring from = L"C:\\Old\\Velmora", to = L"C:\\New\\Velmora";
    ASSERT_EQ(runSetup({L"--silent", L"--dir=" + from, L"--lang=kmr"}).code, 0u);
    writeText(from + L"\\notes.txt", "the user's");
    SetupRun r = runSetup(withLog({L"--silent", L"--dir=C:\\New"}));
    EXPECT_EQ(r.code, 0u) << seenLog(r.log);
    expectInstalled(to, "kmr", *readBytes(velmoraExe()), true);
    for (const wchar_t* name : {L"Velmora.exe", L"Velmora.ico", L"velmora.dat"})
        EXPECT_FALSE(exists(from + L"\\" + name)) << narrow(name) << "; " << describeFolder(from);
    EXPECT_EQ(readBytes(from + L"\\notes.txt"), "the user's");

    // Moved again, the folder it leaves, now empty, goes too.
    EXPECT_EQ(runSetup({L"--silent", L"--dir=C:\\Third"}).code, 0u);
    EXPECT_FALSE(exists(to)) << describeFolder(to);
}

// One installer at a time: a second silent one is told to come back later, a second
// interactive one brings the first forward and ends.
TEST(SetupRunsOnce, ASecondInstallerWaitsForTheFirst) {
    ASSERT_TRUE(copyTo(velmoraExe(), setup));
    Proc first = start(setup);
    HWND chooser = waitWindow(first.pid, L"VLLang");
    ASSERT_TRUE(chooser) << describeProcess(first);

    SetupRun silent = runSetup(withLog({L"--silent"}));
    EXPECT_EQ(silent.code, 1618u) << seenLog(silent.log);
    EXPECT_FALSE(exists(defaultDir()));

    // Something else in front, as when the user starts the installer again.
    Proc other = start(fakeAppExe());
    HWND otherWnd = waitWindow(other.pid, L"VLApp");
    ASSERT_TRUE(otherWnd);
    SetForegroundWindow(otherWnd);
    ShownWatch watch(L"");
    Proc second = start(setup);
    EXPECT_TRUE(exitsWith(second, 0));
    EXPECT_EQ(watch.count(second.pid), 0u);
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == chooser; },
                        [&] { return "in front: " + describeWindow(GetForegroundWindow()); }));
    kill(other);
    kill(first);
}

// Without --silent the switches fill the wizard: the chooser is skipped for a language,
// the folder box and the desktop box show what was given.
TEST(InteractiveSwitches, FillTheWizard) {
    ASSERT_TRUE(copyTo(velmoraExe(), setup));
    Proc p = start(setup, {L"--lang=kmr", L"--dir=C:\\Apps", L"--no-desktop-icon", L"--unknown"});
    Wizard z = waitWizard(p.pid);
    ASSERT_TRUE(z.next) << describeProcess(p);
    EXPECT_TRUE(topWindows(p.pid, L"VLLang").empty());
    EXPECT_EQ(text(z.wnd), widen(langAt(2).Title));
    EXPECT_EQ(text(z.dir), L"C:\\Apps\\Velmora");
    EXPECT_EQ(SendMessageW(z.desk, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    kill(p);
}

} // namespace

namespace {

// Drive S: is a small disk of the host's (VELMORA_SMALL_DISK), registered on its own.
testing::AssertionResult leaveFree(uint64_t bytes) {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExW(L"S:\\", &free, nullptr, nullptr)) return testing::AssertionFailure() << "no drive S:";
    DeleteFileW(L"S:\\filler");
    GetDiskFreeSpaceExW(L"S:\\", &free, nullptr, nullptr);
    if (free.QuadPart <= bytes) return testing::AssertionFailure() << "only " << free.QuadPart << " bytes free";
    std::string fill(size_t(free.QuadPart - bytes), 'x');
    writeText(L"S:\\filler", fill);
    return testing::AssertionSuccess();
}

// Less room than the executable needs.
constexpr uint64_t tooLittle = 64 * 1024;

TEST(FullDisk, SilentInstallEndsWithItsCodeAndKeepsNothing) {
    ASSERT_EQ(GetDriveTypeW(L"S:\\"), DRIVE_FIXED) << "no small disk: the wrapper could not mount one";
    ASSERT_TRUE(leaveFree(tooLittle));
    SetupRun r = runSetup(withLog({L"--silent", L"--dir=S:\\Apps"}));
    EXPECT_EQ(r.code, 112u) << seenLog(r.log);
    EXPECT_TRUE(logHas(r.log, "error 112")) << seenLog(r.log);
    EXPECT_FALSE(exists(L"S:\\Apps")) << describeFolder(L"S:\\");
    expectNoShortcutsOrEntry();

    // An upgrade that runs out of room keeps the earlier installation.
    DeleteFileW(L"S:\\filler");
    ASSERT_EQ(runSetup({L"--silent", L"--dir=S:\\Apps", L"--lang=kmr"}).code, 0u);
    ASSERT_TRUE(leaveFree(tooLittle));
    r = runSetup(withLog({L"--silent"}));
    EXPECT_EQ(r.code, 112u) << seenLog(r.log);
    expectInstalled(L"S:\\Apps\\Velmora", "kmr", *readBytes(velmoraExe()), true);
    EXPECT_TRUE(leftAside(L"S:\\Apps\\Velmora").empty()) << describeFolder(L"S:\\Apps\\Velmora");
}

// The wizard says that the disk is full, not that another folder is needed.
TEST(FullDisk, WizardSaysTheDiskIsFull) {
    ASSERT_EQ(GetDriveTypeW(L"S:\\"), DRIVE_FIXED) << "no small disk: the wrapper could not mount one";
    ASSERT_TRUE(leaveFree(tooLittle));
    ASSERT_TRUE(copyTo(velmoraExe(), setup));
    // The test before left an installation in S:\Apps: this one is moved, and fails.
    Proc p = start(setup, {L"--lang=kmr", L"--dir=S:\\Other"});
    Wizard z = waitWizard(p.pid);
    ASSERT_TRUE(z.next) << describeProcess(p);
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
    click(z.next);
    HWND box = waitMessageBox(p.pid);
    ASSERT_TRUE(box) << describeProcess(p);
    EXPECT_EQ(messageBoxText(box), widen(langAt(2).ErrDiskFull));
    pressButton(box, IDOK);
    EXPECT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
    EXPECT_FALSE(exists(L"S:\\Other")) << describeFolder(L"S:\\");
    kill(p);
}

} // namespace

namespace {

const std::wstring unlog = L"C:\\logs\\uninstall.log";

// What package managers run from the entry's QuietUninstallString: no box, a code, a log.
TEST(SilentUninstall, RemovesEverythingWithoutABox) {
    const std::wstring dir = L"C:\\Apps\\Velmora";
    ASSERT_EQ(runSetup({L"--silent", L"--dir=C:\\Apps", L"--no-updates"}).code, 0u);
    ASSERT_TRUE(regValue(L"Software\\Velmora", L"Updates"));
    const std::wstring data = localAppData() + L"\\Velmora";
    writeText(data + L"\\zoom.txt", "1.250");
    auto quiet = regValue(uninstallKey, L"QuietUninstallString");
    ASSERT_TRUE(quiet);

    ShownWatch watch(L"");
    Proc p = start(dir + L"\\Velmora.exe", {L"--uninstall", L"--silent", L"--log=" + unlog});
    EXPECT_TRUE(exitsWith(p, 0)) << lastLines(textLines(unlog));
    EXPECT_EQ(watch.count(p.pid), 0u);
    expectNoShortcutsOrEntry();
    EXPECT_FALSE(exists(data));
    EXPECT_FALSE(regValueNames(L"Software\\Velmora"));
    EXPECT_TRUE(waitFor([&] { return !exists(dir); }, [&] { return describeFolder(dir); }));
    auto log = textLines(unlog);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().ends_with(" exit 0")) << seenLog(log);

    // Run again once all is gone (the entry's command, from a copy of the file): it says
    // so, and installs nothing.
    ASSERT_TRUE(copyTo(velmoraExe(), L"C:\\again\\Velmora.exe"));
    Proc again = start(L"C:\\again\\Velmora.exe", {L"--uninstall", L"--silent", L"--log=" + unlog});
    EXPECT_TRUE(exitsWith(again, 0));
    EXPECT_TRUE(logHas(textLines(unlog), "nothing to uninstall")) << seenLog(textLines(unlog));
    EXPECT_FALSE(exists(defaultDir()));
    expectNoShortcutsOrEntry();
}

// A copy that will not close: 1603, the log says why, and nothing is removed.
TEST(SilentUninstall, RemovesNothingWhileACopyRuns) {
    const std::wstring dir = L"C:\\Apps\\Velmora";
    ASSERT_EQ(runSetup({L"--silent", L"--dir=C:\\Apps"}).code, 0u);
    const std::wstring aside = dir + L"\\Velmora.exe.old.1-2";
    ASSERT_TRUE(copyTo(fakeAppExe(), aside));
    Proc app = start(aside, {L"--ignore-close"});
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);

    Proc p = start(dir + L"\\Velmora.exe", {L"--uninstall", L"--silent", L"--log=" + unlog});
    EXPECT_TRUE(exitsWith(p, 1603)) << lastLines(textLines(unlog));
    EXPECT_TRUE(logHas(textLines(unlog), "still runs")) << seenLog(textLines(unlog));
    expectInstalled(dir, "ckb", *readBytes(velmoraExe()), true);
    EXPECT_TRUE(exists(aside));
    kill(app);
}

} // namespace

namespace {

// --no-desktop-icon takes our earlier desktop shortcut away, never another program's of
// the same name; without a desktop switch the earlier choice stays.
TEST(SilentUpgrade, DesktopSwitchesRemoveOnlyOurShortcut) {
    const std::wstring dir = L"C:\\Apps\\Velmora";
    ASSERT_EQ(runSetup({L"--silent", L"--dir=C:\\Apps"}).code, 0u);
    ASSERT_TRUE(exists(desktopLink()));
    ASSERT_EQ(runSetup({L"--silent", L"--no-desktop-icon"}).code, 0u);
    EXPECT_FALSE(exists(desktopLink()));
    expectInstalled(dir, "ckb", *readBytes(velmoraExe()), false);
    ASSERT_EQ(runSetup({L"--silent"}).code, 0u);
    EXPECT_FALSE(exists(desktopLink())) << "the earlier choice was not kept";

    // Another program's shortcut of that name.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(makeShortcut(narrow(desktopLink()), "C:\\Other\\Velmora.exe", "", "C:\\Other", "", "other"));
    ASSERT_EQ(runSetup({L"--silent", L"--no-desktop-icon"}).code, 0u);
    auto other = readShortcut(desktopLink());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->target, L"C:\\Other\\Velmora.exe");
}

} // namespace
