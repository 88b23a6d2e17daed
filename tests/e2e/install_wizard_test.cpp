// A whole installation through the real wizard: the language chosen, a folder with a
// blank and letters beyond Latin, the progress the bar shows, what ends up installed,
// Finish starting the installed copy or not, and failures ending back on the folder page.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.h"
#include "installation.h"
#include "lang_order.h"
#include "settings.h"
#include "setup_ui.h"

using namespace drv;
using namespace inst;

namespace {

const std::wstring dir = oddParent + L"\\Velmora";
const std::wstring chrome = L"C:\\pf\\Google\\Chrome\\Application\\chrome.exe";
// No runtime for the installed copy to find: started, it falls back to the fake Chrome.
const std::map<std::wstring, std::wstring> env = {{L"ProgramFiles", L"C:\\pf"}, {L"ProgramFiles(x86)", L""}};

struct Outcome {
    std::vector<int> bar;  // the positions the bar showed, in order, after it left 0
    HWND errorBox = nullptr;
};

// From the welcome page: types the folder, sets the desktop box and presses Install,
// then follows the bar until the done page or an error box shows.
Outcome runInstall(const Proc& p, const Wizard& z, const std::wstring& folder, bool desktop) {
    if (z.page() == 0) {
        click(z.next);
        waitUntil([&] { return z.page() == 1; });
    }
    setText(z.dir, folder);
    SendMessageW(z.desk, BM_SETCHECK, desktop ? BST_CHECKED : BST_UNCHECKED, 0);
    click(z.next);
    Outcome r;
    waitUntil(
        [&] {
            // Visibility first: the position is then read after the page has been set
            // up, never the one a previous run left.
            int page = z.page();
            if (page == 2 || page == 3) {
                int pos = progressPos(z.bar);
                if (pos != 0 && (r.bar.empty() || r.bar.back() != pos)) r.bar.push_back(pos);
            }
            if (page == 3) return true;
            r.errorBox = waitMessageBox(p.pid, 0ms);
            return r.errorBox != nullptr;
        });
    return r;
}

struct FullCase {
    int lang;
    bool desktop, launch;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << langCodes[c.lang]; }

class InstallThroughWizard : public testing::TestWithParam<FullCase> {};

TEST_P(InstallThroughWizard, InstallsInTheChosenLanguageAndFinishes) {
    const FullCase& c = GetParam();
    ASSERT_TRUE(copyTo(fakeBrowserExe(), chrome));
    Proc p = start(velmoraExe(), {}, env);
    Wizard z = openWizard(p, c.lang);
    ASSERT_TRUE(z.wnd);
    // The folder's parent is typed; the wizard adds the product folder.
    Outcome r = runInstall(p, z, oddParent, c.desktop);
    ASSERT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
    EXPECT_EQ(r.bar, stepsUpTo());
    EXPECT_EQ(text(z.next), widen(langAt(c.lang).Finish));
    expectInstalled(dir, langCodes[c.lang], *readBytes(velmoraExe()), c.desktop);

    SendMessageW(z.launch, BM_SETCHECK, c.launch ? BST_CHECKED : BST_UNCHECKED, 0);
    click(z.next);
    EXPECT_EQ(waitExit(p), 0u);
    if (c.launch) {
        // The installed copy runs as the app and, with no runtime, opens the home page.
        ASSERT_TRUE(waitUntil([&] { return !fakeBrowserLog(chrome).empty(); }));
        EXPECT_NE(fakeBrowserLog(chrome)[0].find(widen(std::string("--app=") + homeUrl)), std::wstring::npos);
    } else {
        // Every saved shortcut makes Wine start its menu helper as a child, which under load
        // may still be winding down; what must not be there is the installed copy.
        std::vector<std::wstring> kids = childProcesses(p.pid);
        EXPECT_EQ(std::count(kids.begin(), kids.end(), L"velmora.exe"), 0);
        EXPECT_FALSE(waitUntil([&] { return exists(chrome + L".log"); }, 3000ms));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, InstallThroughWizard,
                         testing::Values(FullCase{0, true, true}, FullCase{1, false, false}, FullCase{2, true, true},
                                         FullCase{2, false, false}),
                         [](const auto& info) {
                             return std::string(langCodes[info.param.lang]) + (info.param.launch ? "_launch" : "_no_launch");
                         });

struct WizardFailCase {
    const char* label;
    std::function<Proc()> setUp;
    int lastProgress;
    std::function<void()> clear; // takes the obstacle away for a second try
};

void PrintTo(const WizardFailCase& c, std::ostream* os) { *os << c.label; }

const WizardFailCase wizardFailCases[] = {
    {"folder_blocked_by_a_file", [] { writeText(dir, "a file"); return Proc{}; }, 5,
     [] { DeleteFileW(dir.c_str()); }},
    {"installed_copy_running",
     [] { return startInstalledCopy(dir); }, 15, [] {}},
    // A folder in the marker's place is removed only when empty.
    {"marker_blocked", [] { writeText(dir + L"\\velmora.dat\\x", ""); return Proc{}; }, 40,
     [] {
         DeleteFileW((dir + L"\\velmora.dat\\x").c_str());
         RemoveDirectoryW((dir + L"\\velmora.dat").c_str());
     }},
};

class InstallThroughWizardFails : public testing::TestWithParam<WizardFailCase> {};

TEST_P(InstallThroughWizardFails, ReportsAndReturnsToTheFolderPage) {
    const WizardFailCase& c = GetParam();
    Proc running = c.setUp();
    Proc p = start(velmoraExe(), {}, env);
    Wizard z = openWizard(p, 2);
    ASSERT_TRUE(z.wnd);
    Outcome r = runInstall(p, z, dir, true);
    ASSERT_TRUE(r.errorBox);
    EXPECT_EQ(r.bar, stepsUpTo(c.lastProgress));
    EXPECT_EQ(messageBoxText(r.errorBox), widen(langAt(2).ErrFolder));
    EXPECT_EQ(text(r.errorBox), widen(langAt(2).Title));
    pressButton(r.errorBox, IDOK);
    EXPECT_TRUE(waitUntil([&] { return z.page() == 1; }));
    EXPECT_EQ(text(z.dir), dir);
    expectNoShortcutsOrEntry();

    // The obstacle gone, Install again completes.
    kill(running);
    waitExit(running);
    c.clear();
    r = runInstall(p, z, dir, true);
    EXPECT_FALSE(r.errorBox);
    EXPECT_EQ(r.bar, stepsUpTo());
    expectInstalled(dir, "kmr", *readBytes(velmoraExe()), true);
    click(z.next);
    EXPECT_EQ(waitExit(p), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallThroughWizardFails, testing::ValuesIn(wizardFailCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The installer runs from the folder it installs into, its path spelt otherwise than
// the typed folder: the copy of itself is skipped, however the two are written.
struct FromTargetCase {
    const char* label;
    std::wstring placed, typed;
    // The path the installer is started by, from where it was placed.
    std::function<std::wstring(const std::wstring&)> startedAs;
};

void PrintTo(const FromTargetCase& c, std::ostream* os) { *os << c.label; }

std::wstring shortPath(const std::wstring& path) {
    wchar_t buf[MAX_PATH];
    DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH);
    return n && n < MAX_PATH ? buf : L"";
}

const FromTargetCase fromTargetCases[] = {
    {"letter_case", L"C:\\Apps Ş\\velmora", L"C:\\APPS Ş\\VELMORA", [](const std::wstring& p) { return p; }},
    {"short_name", L"C:\\Long Folder Name\\Velmora", L"C:\\Long Folder Name\\Velmora", shortPath},
    {"forward_slashes", L"C:\\Apps\\Velmora", L"C:\\Apps\\Velmora",
     [](std::wstring p) {
         std::replace(p.begin(), p.end(), L'\\', L'/');
         return p;
     }},
    // Small and capital letters beyond the scripts a simple case table covers.
    {"ukrainian_ghe", L"C:\\Ґ\\Velmora", L"C:\\ґ\\Velmora", [](const std::wstring& p) { return p; }},
    {"armenian", L"C:\\Ա\\Velmora", L"C:\\ա\\Velmora", [](const std::wstring& p) { return p; }},
};

class InstallThroughWizardFromTarget : public testing::TestWithParam<FromTargetCase> {};

TEST_P(InstallThroughWizardFromTarget, SkipsTheCopyOfItself) {
    const FromTargetCase& c = GetParam();
    const std::wstring here = c.placed + L"\\Velmora.exe";
    ASSERT_TRUE(copyTo(velmoraExe(), here));
    const std::wstring started = c.startedAs(here);
    ASSERT_FALSE(started.empty());
    Proc p = start(started, {}, env);
    Wizard z = openWizard(p, 1);
    ASSERT_TRUE(z.wnd);
    Outcome r = runInstall(p, z, c.typed, false);
    EXPECT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
    EXPECT_EQ(r.bar, stepsUpTo());
    EXPECT_EQ(readBytes(here), readBytes(velmoraExe()));
    EXPECT_FALSE(exists(here + L".new"));
    EXPECT_EQ(readBytes(c.placed + L"\\velmora.dat"), "bad");
    SendMessageW(z.launch, BM_SETCHECK, BST_UNCHECKED, 0);
    click(z.next);
    EXPECT_EQ(waitExit(p), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallThroughWizardFromTarget, testing::ValuesIn(fromTargetCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
