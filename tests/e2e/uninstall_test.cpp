// The uninstaller as the uninstall entry starts it: its question, what Yes removes and
// what it leaves, the closing box, and the executable and folder going away afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "datadir.h"
#include "checks.h"
#include "installation.h"
#include "lang.h"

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

std::wstring textOf(const std::string& lang, std::string Lang::*field) {
    buildLangs();
    return widen(langs[lang].*field);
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
    {.label = "user_files_keep_the_folder",
     .lang = "kmr",
     .setUp =
         [] {
             writeText(defaultDir + L"\\my notes.txt", "mine");
             writeText(defaultDir + L"\\Velmora.exe.new", "left over");
             return Handle();
         },
     .folderGoes = false,
     .check =
         [] {
             EXPECT_EQ(readBytes(defaultDir + L"\\my notes.txt"), "mine");
             EXPECT_TRUE(exists(defaultDir + L"\\Velmora.exe.new"));
         }},
    {.label = "data_folder_in_use",
     .lang = "bad",
     .setUp = [] { return holdOpen(data() + L"\\EBWebView\\Default\\Preferences"); },
     .check =
         [] {
             EXPECT_TRUE(exists(data() + L"\\EBWebView\\Default\\Preferences"));
             EXPECT_FALSE(exists(data() + L"\\zoom.txt"));
         }},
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
        if (!held) {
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

} // namespace
