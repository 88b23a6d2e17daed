// A whole installation through the real wizard: the language chosen, a folder with a
// blank and letters beyond Latin, the progress the bar shows, what ends up installed,
// Finish starting the installed copy or not, and failures ending back on the folder page.
// Then the installer run again over an installation: its language and folder proposed,
// and the app that runs from it closed or, when it will not close, moved aside.
#include <gtest/gtest.h>

#include <algorithm>

#include "checks.h"
#include "installation.h"
#include "lang_order.h"
#include "paths.h"
#include "runtime.h"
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
    std::vector<int> bar;  // the positions the bar was seen at, in order, after it left 0
    HWND errorBox = nullptr;
};

// From the welcome page: types the folder, sets the desktop box and presses Install,
// then follows the bar until the done page or an error box shows. Each step lasts about
// a fifth of a second, which a poll on a loaded machine can miss; the last position
// lasts (under the box, or on the done page) and is always seen.
Outcome runInstall(const Proc& p, const Wizard& z, const std::wstring& folder, bool desktop) {
    if (z.page() == 0) {
        click(z.next);
        waitUntil([&] { return z.page() == 1; });
    }
    setText(z.dir, folder);
    SendMessageW(z.desk, BM_SETCHECK, desktop ? BST_CHECKED : BST_UNCHECKED, 0);
    click(z.next);
    Outcome r;
    auto note = [&] {
        int pos = progressPos(z.bar);
        if (pos != 0 && (r.bar.empty() || r.bar.back() != pos)) r.bar.push_back(pos);
    };
    waitUntil(
        [&] {
            // Visibility first: the position is then read after the page has been set
            // up, never the one a previous run left.
            int page = z.page();
            if (page == 2 || page == 3) note();
            if (page == 3) return true;
            r.errorBox = waitMessageBox(p.pid, 0ms);
            return r.errorBox != nullptr;
        });
    // The poll that saw the end may have read the bar just before the last step.
    if (z.page() == 3 || r.errorBox) note();
    return r;
}

// The positions seen are the worker's steps in their order, ending at the last one
// expected. That every step is posted is checked where it is made (InstallWorker, on the
// worker alone), and the bar's answer to each step where the driver posts them
// (WizardProgress).
testing::AssertionResult followsSteps(const std::vector<int>& seen, int last) {
    const std::vector<int> steps = stepsUpTo(last);
    auto print = [](const std::vector<int>& v) {
        std::string out;
        for (int x : v) out += " " + std::to_string(x);
        return out;
    };
    size_t next = 0;
    bool inOrder = true;
    for (int pos : seen) {
        while (next < steps.size() && steps[next] != pos) next++;
        inOrder = inOrder && next < steps.size();
        next++;
    }
    if (inOrder && !seen.empty() && seen.back() == last) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "bar seen at" << print(seen) << "; steps up to " << last << ":"
                                       << print(steps);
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
    ASSERT_TRUE(z.next) << describeProcess(p);
    // The folder's parent is typed; the wizard adds the product folder.
    Outcome r = runInstall(p, z, oddParent, c.desktop);
    ASSERT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
    EXPECT_TRUE(followsSteps(r.bar, 100));
    EXPECT_EQ(text(z.next), widen(langAt(c.lang).Finish));
    expectInstalled(dir, langCodes[c.lang], *readBytes(velmoraExe()), c.desktop);

    SendMessageW(z.launch, BM_SETCHECK, c.launch ? BST_CHECKED : BST_UNCHECKED, 0);
    click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));
    if (c.launch) {
        // The installed copy runs as the app and, with no runtime, opens the home page.
        ASSERT_TRUE(waitFor([&] { return !fakeBrowserLog(chrome).empty(); },
                            [&] { return "no browser log; " + describeChildren(p); }));
        EXPECT_NE(fakeBrowserLog(chrome)[0].find(widen(std::string("--app=") + homeUrl)), std::wstring::npos);
    } else {
        // Every saved shortcut makes Wine start its menu helper as a child, which under load
        // may still be winding down; what must not be there is the installed copy. It
        // would have been started before the wizard ended, so it would now be running, or
        // have started the browser, which would be running or have written its log.
        std::vector<std::wstring> kids = childProcesses(p.pid);
        EXPECT_EQ(std::count(kids.begin(), kids.end(), L"velmora.exe"), 0) << describeChildren(p);
        EXPECT_FALSE(isRunning(L"chrome.exe"));
        EXPECT_FALSE(exists(chrome + L".log"));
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
    std::function<Proc()> setUp; // may start a copy of the installation, which must outlive the failure
    int lastProgress;
    std::function<void()> clear; // takes the obstacle away for a second try
    std::function<void()> check = [] {};
    std::string_view Lang::*text = &Lang::ErrFolder; // what the box says
};

void PrintTo(const WizardFailCase& c, std::ostream* os) { *os << c.label; }

// The installed executable held open by another program (as the test holds it), which
// lets others only read it.
Handle held;

const WizardFailCase wizardFailCases[] = {
    {"folder_blocked_by_a_file", [] { writeText(dir, "a file"); return Proc{}; }, 5,
     [] { DeleteFileW(dir.c_str()); }},
    {"new_file_blocked", [] { writeText(dir + L"\\Velmora.exe.new\\x", ""); return Proc{}; }, 15,
     [] {
         DeleteFileW((dir + L"\\Velmora.exe.new\\x").c_str());
         RemoveDirectoryW((dir + L"\\Velmora.exe.new").c_str());
     }},
    // An upgrade whose new file cannot be written, while the app runs and would not close:
    // the installed app is left as it was, running from its own file, nothing set aside.
    {"new_file_blocked_while_an_app_will_not_close",
     [] {
         writeText(dir + L"\\Velmora.exe.new\\x", "");
         EXPECT_TRUE(copyTo(fakeAppExe(), dir + L"\\Velmora.exe"));
         Proc app = start(dir + L"\\Velmora.exe", {L"--ignore-close"});
         EXPECT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
         return app;
     },
     15,
     [] {
         DeleteFileW((dir + L"\\Velmora.exe.new\\x").c_str());
         RemoveDirectoryW((dir + L"\\Velmora.exe.new").c_str());
     },
     [] {
         EXPECT_EQ(readBytes(dir + L"\\Velmora.exe"), readBytes(fakeAppExe()));
         EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
     }},
    // Not the folder's fault: the box says what is in the way, and the earlier
    // installation stays as it was.
    {"executable_held_by_another_program",
     [] {
         writeText(dir + L"\\Velmora.exe", "old program");
         held.reset(CreateFileW((dir + L"\\Velmora.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
         EXPECT_NE(held.get(), INVALID_HANDLE_VALUE) << GetLastError();
         return Proc{};
     },
     15, [] { held.reset(); },
     [] {
         EXPECT_EQ(readBytes(dir + L"\\Velmora.exe"), "old program");
         EXPECT_FALSE(exists(dir + L"\\Velmora.exe.new")) << describeFolder(dir);
         EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
     },
     &Lang::ErrInUse},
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
    ASSERT_TRUE(z.next) << describeProcess(p);
    Outcome r = runInstall(p, z, dir, true);
    ASSERT_TRUE(r.errorBox) << describeProcess(p);
    EXPECT_TRUE(followsSteps(r.bar, c.lastProgress));
    EXPECT_EQ(messageBoxText(r.errorBox), widen(langAt(2).*c.text));
    EXPECT_EQ(text(r.errorBox), widen(langAt(2).Title));
    pressButton(r.errorBox, IDOK);
    EXPECT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
    EXPECT_EQ(text(z.dir), dir);
    expectNoShortcutsOrEntry();
    c.check();
    if (running.handle) {
        EXPECT_FALSE(waitExit(running, 0ms)) << "the running copy was ended";
    }

    // The obstacle gone, Install again completes.
    kill(running);
    waitExit(running);
    c.clear();
    r = runInstall(p, z, dir, true);
    EXPECT_FALSE(r.errorBox);
    EXPECT_TRUE(followsSteps(r.bar, 100));
    expectInstalled(dir, "kmr", *readBytes(velmoraExe()), true);
    click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));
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
    ASSERT_TRUE(z.next) << describeProcess(p);
    Outcome r = runInstall(p, z, c.typed, false);
    EXPECT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
    EXPECT_TRUE(followsSteps(r.bar, 100));
    EXPECT_EQ(readBytes(here), readBytes(velmoraExe()));
    EXPECT_FALSE(exists(here + L".new"));
    EXPECT_EQ(readBytes(c.placed + L"\\velmora.dat"), "bad");
    SendMessageW(z.launch, BM_SETCHECK, BST_UNCHECKED, 0);
    click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, InstallThroughWizardFromTarget, testing::ValuesIn(fromTargetCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Running the installer again.

const std::wstring mine = L"C:\\Mine Ş\\Velmora", lad = L"C:\\lad";
const std::wstring proposedByDefault = lad + L"\\Programs\\Velmora";

struct EarlierCase {
    const char* label;
    std::optional<std::wstring> entry; // InstallLocation of the uninstall entry; nothing: no entry
    bool exe;                          // Velmora.exe in the folder
    std::optional<std::string> marker; // velmora.dat in the folder
    int ticked;                        // the chooser's radio ticked at start
    bool proposed;                     // the entry's folder is proposed (cleaned), else the default
    std::wstring folder = mine;        // where the two files are put
};

const EarlierCase earlierCases[] = {
    {"badini", mine, true, "bad", 1, true},
    {"kurmanji_marker_padded", mine, true, " kmr\r\n", 2, true},
    {"entry_with_trailing_separator", mine + L"\\", true, "bad", 1, true},
    {"no_entry", std::nullopt, true, "bad", 0, false},
    {"folder_missing", L"C:\\Gone\\Velmora", true, "bad", 0, false},
    {"relative_entry", L"Mine Ş\\Velmora", true, "bad", 0, false},
    {"executable_missing", mine, false, "bad", 0, false},
    {"marker_missing", mine, true, std::nullopt, 0, false},
    {"marker_not_a_code", mine, true, "KMR", 0, false},
    {"marker_empty", mine, true, "", 0, false},
    // The language still counts; the folder is not offered where the rule would refuse
    // it or put a product folder inside it.
    {"folder_refused_by_the_rule", L"\\\\?\\" + mine, true, "kmr", 2, false},
    {"folder_not_named_velmora", L"C:\\Mine Ş", true, "bad", 1, false, L"C:\\Mine Ş"},
    // Not opened before the first window, where a server gone away would stall the
    // installer: neither its language nor its folder.
    {"folder_on_network_drive", L"N:\\Velmora", true, "bad", 0, false, L"N:\\Velmora"},
};

// The chooser ticks the earlier installation's language and the folder page proposes its
// folder, only when that installation is usable.
TEST(InstallAgain, EarlierInstallationGivesLanguageAndFolder) {
    for (const EarlierCase& c : earlierCases) {
        SCOPED_TRACE(c.label);
        deleteRegTree(HKEY_CURRENT_USER, uninstallKey);
        for (const EarlierCase& other : earlierCases) {
            DeleteFileW((other.folder + L"\\Velmora.exe").c_str());
            DeleteFileW((other.folder + L"\\velmora.dat").c_str());
        }
        makeDirs(c.folder);
        if (c.exe) {
            ASSERT_TRUE(copyTo(velmoraExe(), c.folder + L"\\Velmora.exe"));
        }
        if (c.marker) writeText(c.folder + L"\\velmora.dat", *c.marker);
        if (c.entry) {
            ASSERT_TRUE(setRegString(HKEY_CURRENT_USER, uninstallKey, L"InstallLocation", *c.entry));
        }

        Proc p = start(velmoraExe(), {}, {{L"LOCALAPPDATA", lad}});
        Chooser ch = chooserControls(waitWindow(p.pid, L"VLLang"));
        ASSERT_TRUE(ch.ok) << describeProcess(p);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(SendMessageW(ch.radios[i], BM_GETCHECK, 0, 0), i == c.ticked ? BST_CHECKED : BST_UNCHECKED) << i;
        EXPECT_TRUE(waitFor([&] { return focusOf(ch.wnd) == ch.radios[c.ticked]; }, seenIn(p)));
        click(ch.ok);
        Wizard z = waitWizard(p.pid);
        ASSERT_TRUE(z.next) << describeProcess(p);
        EXPECT_EQ(text(z.wnd), widen(langAt(c.ticked).Title));
        click(z.next);
        ASSERT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
        EXPECT_EQ(text(z.dir), c.proposed ? widen(cleanPath(narrow(*c.entry))) : proposedByDefault);
        kill(p);
    }
}

// Every file below a folder, by its path inside it, with its bytes.
std::map<std::wstring, std::string> contents(const std::wstring& dir, const std::wstring& under = L"") {
    std::map<std::wstring, std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\" + under + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out.merge(contents(dir, under + name + L"\\"));
        else out[under + name] = readBytes(dir + L"\\" + under + name).value_or("(unreadable)");
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

// The top-level app window of any process, and that process, owned.
struct Started {
    HWND wnd = nullptr;
    Proc proc;
};

Started appWindowOfAnyProcess() {
    Started s;
    waitUntil([&] {
        auto all = topWindows(0, L"VLApp");
        s.wnd = all.empty() ? nullptr : all[0];
        return s.wnd != nullptr;
    });
    DWORD pid = 0;
    if (s.wnd) GetWindowThreadProcessId(s.wnd, &pid);
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (h) s.proc = Proc(h, pid);
    return s;
}

std::wstring imageOf(const Proc& p) {
    wchar_t buf[MAX_PATH];
    DWORD n = MAX_PATH;
    return p.handle && QueryFullProcessImageNameW(p.handle, 0, buf, &n) ? std::wstring(buf, n) : L"";
}

// Installed in Badini into a folder of the user's, the app running with a zoom and a
// profile; a newer download of the installer run over it.
TEST(InstallAgain, UpgradeClosesTheRunningAppAndKeepsItsData) {
    const std::map<std::wstring, std::wstring> appEnv = {
        {L"LOCALAPPDATA", lad}, {L"ProgramFiles", L"C:\\pf"}, {L"ProgramFiles(x86)", L""}};
    const std::wstring runtime = rt::versionFolder(lad, L"120.0.2210.91"), data = lad + L"\\Velmora";
    ASSERT_TRUE(rt::install(runtime));
    {
        Proc first = start(velmoraExe(), {}, appEnv);
        Wizard z = openWizard(first, 1);
        ASSERT_TRUE(z.next) << describeProcess(first);
        Outcome r = runInstall(first, z, L"C:\\Mine Ş", true);
        ASSERT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
        SendMessageW(z.launch, BM_SETCHECK, BST_UNCHECKED, 0);
        click(z.next);
        ASSERT_TRUE(exitsWith(first, 0));
    }
    Proc app = start(mine + L"\\Velmora.exe", {}, appEnv);
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    ASSERT_TRUE(waitFor([&] { return rt::count(runtime, "controller.MoveFocus 0") >= 1; },
                        [&] { return rt::describeLog(runtime); }));
    ASSERT_TRUE(rt::fire(app.pid, runtime, "zoom 1.25"));
    // The runtime's profile, stood in by files of our own.
    writeText(data + L"\\EBWebView\\Default\\Preferences", "{\"zoom\":1}");
    writeText(data + L"\\EBWebView\\Local State", "{}");

    // A newer build: other bytes, downloaded as another name.
    const std::string newer = *readBytes(velmoraExe()) + "a newer build";
    const std::wstring setup = L"C:\\users\\Public\\Downloads\\Velmora-setup (1).exe";
    writeText(setup, newer);
    Proc p = start(setup, {}, appEnv);
    Chooser ch = chooserControls(waitWindow(p.pid, L"VLLang"));
    ASSERT_TRUE(ch.ok) << describeProcess(p);
    EXPECT_EQ(SendMessageW(ch.radios[1], BM_GETCHECK, 0, 0), BST_CHECKED);
    click(ch.ok);
    Wizard z = waitWizard(p.pid);
    ASSERT_TRUE(z.next) << describeProcess(p);
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
    EXPECT_EQ(text(z.dir), mine);
    click(z.next);
    // Closed as the user closes it: it keeps what it keeps on the way out.
    EXPECT_TRUE(exitsWith(app, 0));
    // The installation leaves the data folder as the app left it (the zoom file, the
    // profile, and whatever else the app writes when its window closes).
    const auto closedWith = contents(data);
    EXPECT_EQ(closedWith.at(L"zoom.txt"), "1.250");
    ASSERT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
    EXPECT_EQ(contents(data), closedWith);

    // One installation, the new one, with one entry and one set of shortcuts.
    expectInstalled(mine, "bad", newer, true);
    EXPECT_TRUE(leftAside(mine).empty()) << describeFolder(mine);
    EXPECT_FALSE(exists(proposedByDefault));

    // Finish with the launch box ticked starts the new copy.
    EXPECT_EQ(SendMessageW(z.launch, BM_GETCHECK, 0, 0), BST_CHECKED);
    rt::clearLog(runtime);
    click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));
    Started launched = appWindowOfAnyProcess();
    ASSERT_TRUE(launched.wnd) << "no app window";
    EXPECT_EQ(_wcsicmp(imageOf(launched.proc).c_str(), (mine + L"\\Velmora.exe").c_str()), 0)
        << narrow(imageOf(launched.proc));
    EXPECT_TRUE(waitFor([&] { return rt::count(runtime, "controller.MoveFocus 0") >= 1; },
                        [&] { return rt::describeLog(runtime); }));
    PostMessageW(launched.wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(launched.proc, 0));
}

// An app that will not close (hung, say) keeps running from its file renamed aside; the
// new copy's next start after it has ended deletes that file.
TEST(InstallAgain, UpgradeOverAnAppThatWillNotCloseMovesItAside) {
    ASSERT_EQ(runWorker(mine, false, "bad"), successMessages());
    ASSERT_TRUE(copyTo(fakeAppExe(), mine + L"\\Velmora.exe"));
    Proc old = start(mine + L"\\Velmora.exe", {L"--ignore-close"});
    ASSERT_TRUE(waitWindow(old.pid, L"VLApp")) << describeProcess(old);
    ASSERT_TRUE(copyTo(fakeBrowserExe(), chrome));

    Proc p = start(velmoraExe(), {}, env);
    Wizard z = openWizard(p, 1);
    ASSERT_TRUE(z.next) << describeProcess(p);
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 1; }, seenIn(p)));
    EXPECT_EQ(text(z.dir), mine);
    Outcome r = runInstall(p, z, mine, false);
    ASSERT_FALSE(r.errorBox) << narrow(messageBoxText(r.errorBox));
    EXPECT_TRUE(followsSteps(r.bar, 100));
    EXPECT_FALSE(waitExit(old, 0ms)) << "the old copy was ended";
    expectInstalled(mine, "bad", *readBytes(velmoraExe()), false);
    auto aside = leftAside(mine);
    ASSERT_EQ(aside.size(), 1u) << describeFolder(mine);
    EXPECT_EQ(readBytes(aside[0]), readBytes(fakeAppExe()));
    SendMessageW(z.launch, BM_SETCHECK, BST_UNCHECKED, 0);
    click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));

    // Without a runtime the new copy hands over to the browser and ends.
    auto startNewCopy = [&] {
        Proc a = start(mine + L"\\Velmora.exe", {}, env);
        EXPECT_TRUE(exitsWith(a, 0));
    };
    startNewCopy();
    EXPECT_TRUE(exists(aside[0])) << "in use, it cannot go yet";
    kill(old);
    startNewCopy();
    EXPECT_FALSE(exists(aside[0])) << describeFolder(mine);
    // Both ran as the app: each handed the home page to the browser (which it starts
    // without waiting for it).
    EXPECT_TRUE(waitFor([&] { return fakeBrowserLog(chrome).size() == 2; },
                        [&] { return std::to_string(fakeBrowserLog(chrome).size()) + " browser starts"; }));
}

} // namespace
