// The uninstaller as the uninstall entry starts it: its question, what Yes removes and
// what it leaves, the closing box, and the executable and folder going away afterwards,
// also while the app runs.
#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <thread>

#include "datadir.h"
#include "checks.h"
#include "installation.h"
#include "lang.h"
#include "runtime.h"
#include "shell.h"
#include "win.h"

using namespace drv;
using namespace inst;

namespace {

const std::wstring defaultDir = oddParent + L"\\Velmora";

std::wstring data() { return widen(dataDir()); }

// An installation by the worker, then with the real executable in place of the probe,
// and a data folder as the app leaves it.
void installReal(const std::wstring& dir, const std::string& lang, bool desktop) {
    ASSERT_EQ(runWorker(dir, desktop, lang), successMessages());
    ASSERT_TRUE(copyTo(velmoraExe(), dir + L"\\Velmora.exe"));
    writeText(data() + L"\\zoom.txt", "0.750");
    writeText(data() + L"\\EBWebView\\Default\\Preferences", "{}");
}

std::wstring textOf(const std::string& lang, std::string_view Lang::*field) {
    return widen(std::string(findLang(lang)->*field));
}

// Everything the uninstaller removes itself, before its closing box is answered.
void expectRemovedButExecutable(const std::wstring& dir,
                                std::source_location at = std::source_location::current()) {
    auto trace = calledFrom(at);
    expectNoShortcutsOrEntry();
    EXPECT_FALSE(exists(dir + L"\\Velmora.ico"));
    EXPECT_FALSE(exists(dir + L"\\velmora.dat"));
    EXPECT_TRUE(exists(dir + L"\\Velmora.exe"));
}

// Answers Yes and then the closing box; the process has ended when this returns.
void uninstallWithYes(const Proc& p, const std::string& lang, const std::function<void()>& beforeOk = {},
                      std::source_location at = std::source_location::current()) {
    auto trace = calledFrom(at);
    HWND ask = waitMessageBoxWithText(p.pid, textOf(lang, &Lang::UninstallAsk));
    ASSERT_TRUE(ask) << describeProcess(p);
    EXPECT_EQ(text(ask), L"Velmora");
    pressButton(ask, IDYES);
    HWND done = waitMessageBoxWithText(p.pid, textOf(lang, &Lang::UninstallDone));
    ASSERT_TRUE(done) << describeProcess(p);
    EXPECT_EQ(text(done), L"Velmora");
    // The deletion of the executable is only started once this box is closed.
    EXPECT_TRUE(childProcesses(p.pid).empty()) << describeChildren(p);
    if (beforeOk) beforeOk();
    pressButton(done, IDOK);
    EXPECT_TRUE(exitsWith(p, 0));
}

TEST(Uninstaller, NoChangesNothingAndStartsNothing) {
    installReal(defaultDir, "kmr", true);
    Proc p = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    HWND ask = waitMessageBoxWithText(p.pid, textOf("kmr", &Lang::UninstallAsk));
    ASSERT_TRUE(ask) << describeProcess(p);
    pressButton(ask, IDNO);
    EXPECT_TRUE(exitsWith(p, 0));
    // A command started now would still be waiting out its pause.
    EXPECT_TRUE(childProcesses(p.pid).empty()) << describeChildren(p);
    expectInstalled(defaultDir, "kmr", *readBytes(velmoraExe()), true);
    EXPECT_TRUE(exists(data() + L"\\zoom.txt"));
    EXPECT_TRUE(exists(data() + L"\\EBWebView\\Default\\Preferences"));
}

struct YesCase {
    const char* label;
    const char* lang;
    std::wstring dir = defaultDir;
    bool desktop = true;
    std::map<std::wstring, std::wstring> env = {};
    // Before the uninstaller starts; a handle it gives back is held to the end.
    std::function<Handle()> setUp = [] { return Handle(); };
    bool folderGoes = true;
    bool dataGoes = true;
    std::function<void()> check = [] {};
};

void PrintTo(const YesCase& c, std::ostream* os) { *os << c.label; }

Handle holdOpen(const std::wstring& path) {
    // Shared for reading only: neither deleted nor renamed while it is held.
    return Handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

const YesCase yesCases[] = {
    {"sorani", "ckb"},
    {"badini", "bad"},
    {"kurmanji", "kmr"},
    {.label = "no_desktop_shortcut_made", .lang = "kmr", .desktop = false},
    {.label = "without_comspec", .lang = "ckb", .env = {{L"ComSpec", L""}}},
    // Whatever ComSpec names is never handed the deletion: the system's interpreter is.
    {.label = "comspec_names_another_program",
     .lang = "kmr",
     .env = {{L"ComSpec", L"C:\\other\\cmd.exe"}},
     .setUp =
         [] {
             EXPECT_TRUE(copyTo(fakeBrowserExe(), L"C:\\other\\cmd.exe"));
             return Handle();
         },
     .check = [] { EXPECT_FALSE(exists(L"C:\\other\\cmd.exe.log")) << "the program ComSpec names was started"; }},
    // Ours however spelt: the entry's folder by its short name, a link's target in
    // capitals.
    {.label = "shortcut_and_entry_spelt_otherwise",
     .lang = "bad",
     .setUp =
         [] {
             wchar_t shortName[MAX_PATH] = {};
             EXPECT_GT(GetShortPathNameW(defaultDir.c_str(), shortName, MAX_PATH), 0u);
             EXPECT_NE(shortName, defaultDir);
             EXPECT_TRUE(setRegString(HKEY_CURRENT_USER, uninstallKey, L"InstallLocation", shortName));
             std::wstring upper = defaultDir;
             CharUpperW(upper.data());
             CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
             EXPECT_TRUE(makeShortcut(narrow(startMenuLink()), narrow(upper + L"\\VELMORA.EXE"), "", "", "", ""));
             return Handle();
         }},
    // Without its folder the entry still names its program.
    {.label = "entry_without_install_location",
     .lang = "ckb",
     .setUp =
         [] {
             EXPECT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, uninstallKey.c_str(), L"InstallLocation"), ERROR_SUCCESS);
             return Handle();
         }},
    {.label = "user_files_keep_the_folder",
     .lang = "kmr",
     .setUp =
         [] {
             writeText(defaultDir + L"\\my notes.txt", "mine");
             writeText(defaultDir + L"\\Velmora.exe.new", "left over");
             writeText(defaultDir + L"\\velmora.dat.12-34", "left over");
             return Handle();
         },
     .folderGoes = false,
     .check =
         [] {
             // What an interrupted install left is the installation's own, and goes.
             EXPECT_EQ(readBytes(defaultDir + L"\\my notes.txt"), "mine");
             EXPECT_FALSE(exists(defaultDir + L"\\Velmora.exe.new"));
             EXPECT_FALSE(exists(defaultDir + L"\\velmora.dat.12-34"));
         }},
    {.label = "data_folder_in_use",
     .lang = "bad",
     .setUp = [] { return holdOpen(data() + L"\\EBWebView\\Default\\Preferences"); },
     .check =
         [] {
             EXPECT_TRUE(exists(data() + L"\\EBWebView\\Default\\Preferences"));
             EXPECT_FALSE(exists(data() + L"\\zoom.txt"));
         }},
    // Deep paths of a browser profile, a read-only file and names Win32 trims unless
    // given as they are.
    {.label = "data_folder_hard_to_delete",
     .lang = "kmr",
     .setUp =
         [] {
             const std::wstring d = L"\\\\?\\" + data();
             std::wstring deep = d;
             for (wchar_t c : {L'a', L'b', L'c'}) deep += L"\\" + std::wstring(100, c);
             const std::wstring made[] = {deep + L"\\f.txt", d + L"\\locked.txt", d + L"\\dot.", d + L"\\blank ",
                                          d + L"\\dir.\\x"};
             for (const std::wstring& f : made) {
                 writeText(f, "x");
                 EXPECT_TRUE(exists(f)) << narrow(f);
             }
             EXPECT_GT(deep.size(), 300u);
             SetFileAttributesW((d + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             return Handle();
         },
     .check = [] { EXPECT_FALSE(exists(L"\\\\?\\" + data())); }},
    // Never followed: what a link in the data folder points at stays. (Wine cannot
    // remove a host link to a folder, so here the link and the folder stay too.)
    {.label = "data_folder_holds_a_link",
     .lang = "kmr",
     .setUp =
         [] {
             writeText(L"C:\\outside\\keep.txt", "mine");
             EXPECT_TRUE(hostSymlink(L"C:\\outside", data() + L"\\link"));
             return Handle();
         },
     .dataGoes = false,
     .check =
         [] {
             EXPECT_EQ(readBytes(L"C:\\outside\\keep.txt"), "mine");
             EXPECT_FALSE(exists(data() + L"\\zoom.txt"));
         }},
    // A chain of folders deeper than the recursive walk's stack would have allowed on a
    // thread Wine can give (see the unit test), made from the host side: Wine itself
    // takes longer per call the deeper it goes.
    {.label = "data_folder_holds_a_deep_chain",
     .lang = "kmr",
     .setUp =
         [] {
             EXPECT_TRUE(hostChain(data(), L"a", 300));
             return Handle();
         },
     .check = [] { EXPECT_FALSE(exists(L"\\\\?\\" + data())); }},
    // The data folder inside the installation folder, or the installation folder itself
    // reached through a link: the installation's other files stay.
    {.label = "data_folder_inside_the_installation",
     .lang = "kmr",
     .env = {{L"LOCALAPPDATA", defaultDir}},
     .setUp =
         [] {
             writeText(defaultDir + L"\\Velmora\\keep.txt", "mine");
             writeText(defaultDir + L"\\my notes.txt", "mine");
             return Handle();
         },
     .folderGoes = false,
     .dataGoes = false,
     .check =
         [] {
             EXPECT_EQ(readBytes(defaultDir + L"\\Velmora\\keep.txt"), "mine");
             EXPECT_EQ(readBytes(defaultDir + L"\\my notes.txt"), "mine");
         }},
    {.label = "data_folder_is_the_installation_through_a_link",
     .lang = "bad",
     .env = {{L"LOCALAPPDATA", L"C:\\to parent"}},
     .setUp =
         [] {
             EXPECT_TRUE(hostSymlink(oddParent, L"C:\\to parent"));
             writeText(defaultDir + L"\\my notes.txt", "mine");
             return Handle();
         },
     .folderGoes = false,
     .dataGoes = false,
     .check = [] { EXPECT_EQ(readBytes(defaultDir + L"\\my notes.txt"), "mine"); }},
    {.label = "executable_still_in_use",
     .lang = "kmr",
     .setUp = [] { return holdOpen(defaultDir + L"\\Velmora.exe"); },
     .folderGoes = false,
     .check = [] { EXPECT_TRUE(exists(defaultDir + L"\\Velmora.exe")); }},
    {.label = "percent_signs_in_the_path",
     .lang = "kmr",
     .dir = L"C:\\t\\%OS%\\Velmora",
     // The same path with the variable expanded holds another installation.
     .setUp =
         [] {
             copyTo(velmoraExe(), L"C:\\t\\Windows_NT\\Velmora\\Velmora.exe");
             return Handle();
         },
     .check = [] { EXPECT_TRUE(exists(L"C:\\t\\Windows_NT\\Velmora\\Velmora.exe")); }},
};

class UninstallerYes : public testing::TestWithParam<YesCase> {};

TEST_P(UninstallerYes, RemovesEverythingThenTheExecutableAndFolder) {
    const YesCase& c = GetParam();
    installReal(c.dir, c.lang, c.desktop);
    Handle held = c.setUp();
    Proc p = start(c.dir + L"\\Velmora.exe", {L"--uninstall"}, c.env);
    uninstallWithYes(p, c.lang, [&] {
        expectRemovedButExecutable(c.dir);
        if (!held && c.dataGoes) {
            EXPECT_FALSE(exists(data()));
        }
    });
    auto seen = [&] { return describeFolder(c.dir) + "; " + describeChildren(p); };
    if (c.folderGoes) {
        EXPECT_TRUE(waitFor([&] { return !exists(c.dir); }, seen));
    } else {
        EXPECT_TRUE(waitFor([&] { return childProcesses(p.pid).empty(); }, seen));
        EXPECT_TRUE(isDir(c.dir));
        EXPECT_EQ(exists(c.dir + L"\\Velmora.exe"), held != nullptr);
    }
    EXPECT_TRUE(isDir(c.dir.substr(0, c.dir.rfind(L'\\'))));
    c.check();
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerYes, testing::ValuesIn(yesCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Folder names that the interpreter would read as something else, each installed by
// the worker and uninstalled from a current folder where a planted ping would leave a
// trace. Where the name expands to another folder, a decoy installation waits there.
struct HostileCase {
    const char* label;
    std::wstring name, expanded;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

const HostileCase hostileCases[] = {
    {"errorlevel", L"%ERRORLEVEL%", L"0"},
    {"cd", L"%CD%", L""},
    {"random", L"%RANDOM%", L""},
    {"path", L"%PATH%", L""},
    {"system_root", L"%SystemRoot%", L""},
    {"os", L"%OS%", L"Windows_NT"},
    {"bangs", L"!x!", L"y"},
    {"caret", L"a^b", L"ab"},
    {"ampersand", L"a & b", L""},
    {"parentheses", L"(a)", L""},
    {"quotes", L"'q'", L""},
    {"equals", L"a=b", L""},
    {"semicolon", L"a;b", L""},
    {"comma", L"a,b", L""},
    {"non_latin", L"ڤێلمۆرا", L""},
};

class UninstallerHostileFolder : public testing::TestWithParam<HostileCase> {};

TEST_P(UninstallerHostileFolder, RemovesItsOwnExecutableAndFolderOnly) {
    const HostileCase& c = GetParam();
    const std::wstring parent = L"C:\\t\\" + c.name, dir = parent + L"\\Velmora";
    const std::wstring decoy = L"C:\\t\\" + c.expanded + L"\\Velmora\\Velmora.exe", cwd = L"C:\\cwd";
    installReal(dir, "kmr", false);
    writeText(parent + L"\\keep.txt", "mine");
    if (!c.expanded.empty()) {
        ASSERT_TRUE(copyTo(velmoraExe(), decoy));
    }
    // Either would run if ping were looked for in the current folder.
    ASSERT_TRUE(copyTo(fakeBrowserExe(), cwd + L"\\ping.exe"));
    writeText(cwd + L"\\ping.bat", "@echo ran> C:\\cwd\\ping.bat.log\r\n");
    Proc p = start(dir + L"\\Velmora.exe", {L"--uninstall"}, {{L"x", L"y"}}, cwd);
    uninstallWithYes(p, "kmr");
    EXPECT_TRUE(waitFor([&] { return !exists(dir); }, [&] { return describeFolder(dir) + "; " + describeChildren(p); }));
    EXPECT_EQ(readBytes(parent + L"\\keep.txt"), "mine");
    if (!c.expanded.empty()) {
        EXPECT_TRUE(exists(decoy)) << narrow(decoy);
    }
    EXPECT_FALSE(exists(cwd + L"\\ping.exe.log"));
    EXPECT_FALSE(exists(cwd + L"\\ping.bat.log"));
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerHostileFolder, testing::ValuesIn(hostileCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Uninstaller, RelativeFoldersCountAsUnset) {
    // "." would be whatever folder the uninstaller starts in; its Velmora is not ours.
    // A relative LOCALAPPDATA leaves the temporary folder; relative TMP and TEMP leave
    // what the system takes past them, the user's profile.
    const std::wstring cwd = L"C:\\work";
    struct Case { std::map<std::wstring, std::wstring> env; std::wstring data; };
    const Case cases[] = {
        {{{L"LOCALAPPDATA", L"."}}, widen(tempDir()) + L"Velmora"},
        {{{L"LOCALAPPDATA", L"."}, {L"TMP", L"."}, {L"TEMP", L"."}}, widen(envVar("USERPROFILE")) + L"\\Velmora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.data));
        installReal(defaultDir, "kmr", false);
        writeText(cwd + L"\\Velmora\\keep.txt", "mine");
        writeText(c.data + L"\\zoom.txt", "1.250");
        Proc p = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"}, c.env, cwd);
        uninstallWithYes(p, "kmr", [&] { EXPECT_FALSE(exists(c.data)) << narrow(c.data); });
        EXPECT_EQ(readBytes(cwd + L"\\Velmora\\keep.txt"), "mine");
        // The executable goes, and then the folder, before the next installation.
        EXPECT_TRUE(waitFor([&] { return !exists(defaultDir); }, [&] { return describeFolder(defaultDir); }));
    }
}

TEST(Uninstaller, TwiceAtOnceFindsNothingLeftTheSecondTime) {
    installReal(defaultDir, "ckb", true);
    // Both ask before either removes anything; the second then finds it all gone.
    Proc first = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    Proc second = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    ASSERT_TRUE(waitMessageBoxWithText(second.pid, textOf("ckb", &Lang::UninstallAsk))) << describeProcess(second);
    uninstallWithYes(first, "ckb", [] { expectRemovedButExecutable(defaultDir); });
    uninstallWithYes(second, "ckb");
    EXPECT_TRUE(waitFor([&] { return !exists(defaultDir); },
                        [&] { return describeFolder(defaultDir) + "; " + describeChildren(second); }));
    EXPECT_TRUE(isDir(oddParent));
}

// The app runs when its uninstallation starts, and a process of the runtime's (stood in
// by a thread here) holds a file of the profile open for 2 s after the app has ended.
TEST(Uninstaller, ClosesTheRunningAppAndWaitsForItsProfileToBeFree) {
    const std::wstring runtime = rt::versionFolder(widen(envVar("LOCALAPPDATA")), L"120.0.2210.91");
    installReal(defaultDir, "kmr", true);
    ASSERT_TRUE(rt::install(runtime));
    const std::wstring aside = defaultDir + L"\\Velmora.exe.old.1234-5678";
    writeText(aside, "left aside by an upgrade");
    Proc app = start(defaultDir + L"\\Velmora.exe");
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "controller.MoveFocus 0") >= 1; },
                        [&] { return rt::describeLog(runtime); }));
    Handle held = holdOpen(data() + L"\\EBWebView\\Default\\Preferences");
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
    std::thread browser([&] {
        if (WaitForSingleObject(app.handle, DWORD(patience.count())) == WAIT_OBJECT_0) Sleep(2000);
        held.reset();
    });

    Proc p = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    uninstallWithYes(p, "kmr", [&] {
        expectRemovedButExecutable(defaultDir);
        EXPECT_FALSE(exists(data())) << describeFolder(data());
        EXPECT_FALSE(exists(aside));
    });
    EXPECT_TRUE(exitsWith(app, 0));
    browser.join();
    EXPECT_TRUE(waitFor([&] { return !exists(defaultDir); },
                        [&] { return describeFolder(defaultDir) + "; " + describeChildren(p); }));
}

// A copy that an upgrade set aside runs on and ignores the request to close (hung, say),
// with the uninstaller started and its question answered Yes: the box in the
// installation's language that says so, once the wait is over.
struct Stuck {
    Proc app, uninstaller;
    HWND box = nullptr;
};

const std::wstring stuckAside = defaultDir + L"\\Velmora.exe.old.1234-5678";

Stuck uninstallWhileACopyWillNotClose() {
    Stuck s;
    installReal(defaultDir, "bad", true);
    EXPECT_TRUE(copyTo(fakeAppExe(), stuckAside));
    s.app = start(stuckAside, {L"--ignore-close"});
    EXPECT_TRUE(waitWindow(s.app.pid, L"VLApp")) << describeProcess(s.app);
    s.uninstaller = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    HWND ask = waitMessageBoxWithText(s.uninstaller.pid, textOf("bad", &Lang::UninstallAsk));
    EXPECT_TRUE(ask) << describeProcess(s.uninstaller);
    if (!ask) return s;
    pressButton(ask, IDYES);
    s.box = waitMessageBoxWithText(s.uninstaller.pid, textOf("bad", &Lang::UninstallRunning));
    EXPECT_TRUE(s.box) << describeProcess(s.uninstaller);
    if (s.box) {
        EXPECT_EQ(text(s.box), L"Velmora");
        EXPECT_TRUE(GetDlgItem(s.box, IDRETRY) && GetDlgItem(s.box, IDCANCEL));
        EXPECT_FALSE(GetDlgItem(s.box, IDOK));
    }
    return s;
}

// Shortcuts, entry, data folder, icon, marker and the copy set aside, as installed.
void expectUntouched(std::source_location at = std::source_location::current()) {
    auto trace = calledFrom(at);
    expectInstalled(defaultDir, "bad", *readBytes(velmoraExe()), true);
    EXPECT_EQ(readBytes(data() + L"\\zoom.txt"), "0.750");
    EXPECT_EQ(readBytes(data() + L"\\EBWebView\\Default\\Preferences"), "{}");
    EXPECT_EQ(readBytes(stuckAside), readBytes(fakeAppExe()));
}

TEST(UninstallerWithACopyRunning, CancelChangesNothing) {
    Stuck s = uninstallWhileACopyWillNotClose();
    ASSERT_TRUE(s.box);
    expectUntouched();
    pressButton(s.box, IDCANCEL);
    EXPECT_TRUE(exitsWith(s.uninstaller, 0));
    // Nothing started to delete the executable and folder either.
    EXPECT_TRUE(childProcesses(s.uninstaller.pid).empty()) << describeChildren(s.uninstaller);
    expectUntouched();
    EXPECT_FALSE(waitExit(s.app, 0ms)) << "the copy was ended";
    kill(s.app);
}

TEST(UninstallerWithACopyRunning, RetryWaitsAgainAndRemovesAllOnceItHasEnded) {
    Stuck s = uninstallWhileACopyWillNotClose();
    ASSERT_TRUE(s.box);
    // Still running: asked again, waited for again, and the box again.
    pressButton(s.box, IDRETRY);
    EXPECT_TRUE(waitFor([&] { return !waitMessageBox(s.uninstaller.pid, 0ms); }, seenIn(s.uninstaller)));
    HWND again = waitMessageBoxWithText(s.uninstaller.pid, textOf("bad", &Lang::UninstallRunning));
    ASSERT_TRUE(again) << describeProcess(s.uninstaller);
    expectUntouched();
    kill(s.app);
    ASSERT_TRUE(waitExit(s.app));
    pressButton(again, IDRETRY);
    HWND done = waitMessageBoxWithText(s.uninstaller.pid, textOf("bad", &Lang::UninstallDone));
    ASSERT_TRUE(done) << describeProcess(s.uninstaller);
    expectRemovedButExecutable(defaultDir);
    EXPECT_FALSE(exists(data())) << describeFolder(data());
    EXPECT_FALSE(exists(stuckAside));
    pressButton(done, IDOK);
    EXPECT_TRUE(exitsWith(s.uninstaller, 0));
    EXPECT_TRUE(waitFor([&] { return !exists(defaultDir); },
                        [&] { return describeFolder(defaultDir) + "; " + describeChildren(s.uninstaller); }));
}

// A later installation in another folder took the Start-menu shortcut's name and the
// entry (and made no desktop shortcut): the first one's uninstaller removes its own
// files and desktop shortcut, and leaves the later one's shortcut and entry, and the data
// folder that the later one uses.
TEST(Uninstaller, LeavesWhatASecondInstallationMade) {
    const std::wstring second = L"C:\\Second Ş\\Velmora";
    installReal(defaultDir, "kmr", true);
    ASSERT_EQ(runWorker(second, false, "ckb"), successMessages());
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(makeShortcut(narrow(desktopLink()), narrow(defaultDir + L"\\Velmora.exe"), "", narrow(defaultDir),
                             narrow(defaultDir + L"\\Velmora.ico"), "Velmora"));
    Proc p = start(defaultDir + L"\\Velmora.exe", {L"--uninstall"});
    uninstallWithYes(p, "kmr", [&] {
        EXPECT_FALSE(exists(defaultDir + L"\\Velmora.ico"));
        EXPECT_FALSE(exists(defaultDir + L"\\velmora.dat"));
        EXPECT_FALSE(exists(desktopLink()));
    });
    EXPECT_TRUE(waitFor([&] { return !exists(defaultDir); },
                        [&] { return describeFolder(defaultDir) + "; " + describeChildren(p); }));
    expectInstalled(second, "ckb", *readBytes(installProbeExe()), false);
    EXPECT_EQ(readBytes(data() + L"\\zoom.txt"), "0.750");
}

} // namespace
