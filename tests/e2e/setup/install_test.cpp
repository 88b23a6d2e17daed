// The installation worker run on its own, as the wizard starts it: what it writes,
// what it posts, and where it stops when a step fails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "checks.h"
#include "driver.h"
#include "installation.h"

using namespace drv;
using namespace inst;

namespace {

const std::wstring dir = oddParent + L"\\Velmora";
const std::wstring installed = dir + L"\\Velmora.exe";

std::string probeBytes() { return *readBytes(installProbeExe()); }

TEST(InstallWorker, InstallsEverythingAndReportsEachStep) {
    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    expectInstalled(dir, "kmr", probeBytes(), true);
    // The pauses alone make 1.79 s; the last message comes after all of them.
    auto t = lastRunTimes();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_GE(t[7] - t[0], 6 * 220 + 250 - 50);
}

TEST(InstallWorker, WithoutDesktopShortcutTheStepsStayTheSame) {
    EXPECT_EQ(runWorker(dir, false, "bad"), successMessages());
    expectInstalled(dir, "bad", probeBytes(), false);
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), "bad");
}

TEST(InstallWorker, ReplacesAnEarlierInstallation) {
    writeText(dir + L"\\Velmora.exe", "old program");
    writeText(dir + L"\\Velmora.exe.new", "left over from a failed update");
    writeText(dir + L"\\Velmora.ico", "old icon");
    writeText(dir + L"\\velmora.dat", "ckb\r\n");
    writeText(dir + L"\\notes.txt", "the user's");
    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    EXPECT_EQ(runWorker(dir, true, "ckb"), successMessages());
    expectInstalled(dir, "ckb", probeBytes(), true);
    EXPECT_EQ(readBytes(dir + L"\\notes.txt"), "the user's");
}

// What a crash left of an earlier run goes; the user's files, also of similar names, and
// a set-aside copy that still runs stay.
TEST(InstallWorker, RemovesWhatAnInterruptedRunLeft) {
    makeDirs(dir);
    const wchar_t* leftovers[] = {L"Velmora.exe.new", L"Velmora.exe.new.12-34", L"velmora.dat.1-2",
                                  L"Velmora.ico.3-4", L"Velmora.exe.old.5-6"};
    for (const wchar_t* name : leftovers) writeText(dir + L"\\" + name, "left over");
    SetFileAttributesW((dir + L"\\velmora.dat.1-2").c_str(), FILE_ATTRIBUTE_READONLY);
    const wchar_t* users[] = {L"notes.txt", L"velmora.dat.bak", L"Velmora.exe.new.bak"};
    for (const wchar_t* name : users) writeText(dir + L"\\" + name, "the user's");
    const std::wstring running = dir + L"\\Velmora.exe.old.7-8";
    ASSERT_TRUE(copyTo(fakeAppExe(), running));
    Proc app = start(running, {L"--ignore-close"});
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);

    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    expectInstalled(dir, "kmr", probeBytes(), true);
    for (const wchar_t* name : leftovers) EXPECT_FALSE(exists(dir + L"\\" + name)) << narrow(name);
    for (const wchar_t* name : users) EXPECT_EQ(readBytes(dir + L"\\" + name), "the user's") << narrow(name);
    EXPECT_TRUE(exists(running));
    kill(app);
}

// A read-only executable is replaced like any other file.
TEST(InstallWorker, ReplacesAReadOnlyExecutable) {
    writeText(installed, "old program");
    ASSERT_TRUE(SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    expectInstalled(dir, "kmr", probeBytes(), true);
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
}

TEST(InstallWorker, RunFromTheTargetItselfSkipsTheCopy) {
    // The running file is the target, in other letter case: copying it over itself
    // would fail, since a running executable cannot be replaced.
    const std::wstring target = L"C:\\Apps Ş\\velmora\\Velmora.exe";
    ASSERT_TRUE(copyTo(installProbeExe(), target));
    EXPECT_EQ(runWorker(L"C:\\APPS Ş\\VELMORA", true, "kmr", target), successMessages());
    EXPECT_EQ(readBytes(target), probeBytes());
    EXPECT_FALSE(exists(target + L".new"));
    EXPECT_EQ(readBytes(L"C:\\Apps Ş\\velmora\\velmora.dat"), "kmr");
}

TEST(InstallWorker, NoStartMenuFolderAndNoRegistryKeyStillSucceeds) {
    // A Programs folder on a drive that does not exist cannot be resolved, and a key
    // that lives only in memory cannot hold a lasting child.
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::wstring nowhere = L"Q:\\nowhere\\Programs";
    RegSetValueExW(k, L"Programs", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(nowhere.c_str()),
                   DWORD((nowhere.size() + 1) * 2));
    RegCloseKey(k);
    const std::wstring parent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    RegDeleteTreeW(HKEY_CURRENT_USER, parent.c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, parent.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);

    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), "kmr");
    EXPECT_TRUE(exists(desktopLink()));
    EXPECT_FALSE(regValueNames(uninstallKey));
}

struct FailCase {
    const char* label;
    std::function<Proc()> setUp; // may start a process that is killed afterwards
    int lastProgress;
    const char* reason; // what the wizard is told
    std::function<void()> check;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

// A fresh install that fails leaves nothing of its own behind: no executable, no new
// file beside it, no icon or marker.
void expectNothingOfOurs() {
    for (const wchar_t* name : {L"Velmora.exe", L"Velmora.exe.new", L"Velmora.ico", L"velmora.dat"}) {
        const std::wstring f = dir + L"\\" + name;
        EXPECT_TRUE(!exists(f) || isDir(f)) << narrow(f) << " stayed; " << describeFolder(dir);
    }
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
}

// A file of the installation held open by another program, as the test holds it.
Handle held;

// An earlier installation with its own bytes, to see that a failed upgrade keeps it.
void makeEarlier() {
    writeText(installed, "old program");
    writeText(dir + L"\\Velmora.ico", "old icon");
}

void expectEarlierKept() {
    EXPECT_EQ(readBytes(installed), "old program");
    EXPECT_EQ(readBytes(dir + L"\\Velmora.ico"), "old icon");
    EXPECT_FALSE(exists(installed + L".new"));
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
}

const FailCase failCases[] = {
    {"file_in_place_of_folder", [] { writeText(dir, "a file"); return Proc{}; }, 5, "folder",
     [] { EXPECT_EQ(readBytes(dir), "a file"); }},
    {"parent_is_a_file", [] { writeText(L"C:\\Users Ş\\بەرنامە ڤ", "a file"); return Proc{}; }, 5, "folder",
     [] { EXPECT_FALSE(exists(dir)); }},
    {"new_file_cannot_be_written",
     [] {
         makeDirs(dir + L"\\Velmora.exe.new\\kept");
         return Proc{};
     },
     15, "folder",
     [] {
         expectNothingOfOurs();
         EXPECT_TRUE(exists(dir + L"\\Velmora.exe.new\\kept"));
     }},
    // Nothing is closed or set aside before the new file exists: the app that would not
    // close keeps running from the installed file.
    {"new_file_cannot_be_written_while_an_app_will_not_close",
     [] {
         makeDirs(dir + L"\\Velmora.exe.new\\kept");
         EXPECT_TRUE(copyTo(fakeAppExe(), installed));
         Proc app = start(installed, {L"--ignore-close"});
         EXPECT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
         return app;
     },
     15, "folder",
     [] {
         EXPECT_EQ(readBytes(installed), readBytes(fakeAppExe()));
         EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
     }},
    // A folder of the user's where the executable goes: the new file beside it goes too.
    {"folder_in_place_of_executable",
     [] {
         makeDirs(dir + L"\\Velmora.exe\\in the way");
         return Proc{};
     },
     15, "folder",
     [] {
         EXPECT_TRUE(exists(dir + L"\\Velmora.exe\\in the way"));
         EXPECT_FALSE(exists(dir + L"\\Velmora.exe.new")) << describeFolder(dir);
     }},
    // Held by another program that lets others only read it: not the folder's fault.
    {"installed_file_held_by_another_program",
     [] {
         makeEarlier();
         held.reset(CreateFileW(installed.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
         EXPECT_NE(held.get(), INVALID_HANDLE_VALUE) << GetLastError();
         return Proc{};
     },
     15, "in-use",
     [] {
         held.reset();
         expectEarlierKept();
     }},
    {"icon_cannot_be_written",
     [] {
         makeDirs(dir + L"\\Velmora.ico\\kept");
         return Proc{};
     },
     40, "folder", expectNothingOfOurs},
    {"marker_cannot_be_written",
     [] {
         makeDirs(dir + L"\\velmora.dat\\kept");
         return Proc{};
     },
     40, "folder", expectNothingOfOurs},
    // An upgrade that fails late gives the earlier executable and icon back.
    {"marker_cannot_be_written_in_an_upgrade",
     [] {
         makeEarlier();
         makeDirs(dir + L"\\velmora.dat\\kept");
         return Proc{};
     },
     40, "folder", expectEarlierKept},
    // Writes through a link in the folder's place would land wherever it points.
    {"folder_is_a_link",
     [] {
         makeDirs(L"C:\\elsewhere");
         makeDirs(oddParent);
         EXPECT_TRUE(hostSymlink(L"C:\\elsewhere", dir));
         return Proc{};
     },
     5, "folder", [] { EXPECT_FALSE(exists(L"C:\\elsewhere\\Velmora.exe.new")); EXPECT_FALSE(exists(L"C:\\elsewhere\\Velmora.exe")); }},
};

class InstallWorkerFails : public testing::TestWithParam<FailCase> {};

TEST_P(InstallWorkerFails, StopsAtTheFailedStepWithNothingAfter) {
    const FailCase& c = GetParam();
    Proc running = c.setUp();
    auto want = progressUpTo(c.lastProgress);
    want.push_back(std::string("done 0 ") + c.reason);
    EXPECT_EQ(runWorker(dir, true, "kmr"), want);
    c.check();
    // Nothing of the later steps happened.
    expectNoShortcutsOrEntry();
    if (running.handle) {
        EXPECT_FALSE(waitExit(running, 0ms)) << "the running copy was ended";
    }
    kill(running);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallWorkerFails, testing::ValuesIn(failCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Running copies of the installed executable, recognised by the file they run: closed
// as the user closes the app when they can be, renamed aside when they stay.
enum class Program { app, appIgnoringClose, installer };

struct RunningCase {
    const char* label;
    std::wstring runs; // the file the running program was started from
    Program program;   // the fake app, or the real executable without a marker
    bool target;       // runs is the installed executable, rather than another file
    bool closes;       // asked, it ends with status 0; otherwise it still runs afterwards
};

void PrintTo(const RunningCase& c, std::ostream* os) { *os << c.label; }

const RunningCase runningCases[] = {
    {"app_closes_when_asked", installed, Program::app, true, true},
    {"app_ignores_close", installed, Program::appIgnoringClose, true, false},
    // No app window to ask: the installer's chooser, say.
    {"copy_without_app_window", installed, Program::installer, true, false},
    // The same name and bytes in another folder make another file: not asked.
    {"same_name_in_another_folder", L"C:\\other\\Velmora\\Velmora.exe", Program::app, false, false},
};

class InstallWorkerRunningCopy : public testing::TestWithParam<RunningCase> {};

TEST_P(InstallWorkerRunningCopy, ClosesItOrRenamesItAside) {
    const RunningCase& c = GetParam();
    const bool real = c.program == Program::installer;
    ASSERT_TRUE(copyTo(real ? velmoraExe() : fakeAppExe(), c.runs));
    if (!c.target) {
        ASSERT_TRUE(copyTo(fakeAppExe(), installed));
    }
    const std::string oldBytes = *readBytes(c.runs);
    std::vector<std::wstring> args;
    if (c.program == Program::appIgnoringClose) args.push_back(L"--ignore-close");
    Proc running = start(c.runs, args);
    ASSERT_TRUE(waitWindow(running.pid, real ? L"VLLang" : L"VLApp")) << describeProcess(running);

    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    expectInstalled(dir, "kmr", probeBytes(), true);
    if (c.closes) {
        EXPECT_TRUE(exitsWith(running, 0));
    } else {
        EXPECT_FALSE(waitExit(running, 0ms)) << "it was ended";
    }
    auto aside = leftAside(dir);
    if (c.target && !c.closes) {
        ASSERT_EQ(aside.size(), 1u) << describeFolder(dir);
        EXPECT_EQ(readBytes(aside[0]), oldBytes);
    } else {
        EXPECT_TRUE(aside.empty()) << describeFolder(dir);
    }
    if (c.program == Program::appIgnoringClose) {
        // Asked, it was given its 10 s to close before its file was moved.
        auto t = lastRunTimes();
        ASSERT_EQ(t.size(), 8u);
        EXPECT_GE(t[2] - t[1], 10000);
    }
    kill(running);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallWorkerRunningCopy, testing::ValuesIn(runningCases),
                         [](const auto& info) { return std::string(info.param.label); });

class InstallWorkerLinks : public testing::TestWithParam<const wchar_t*> {};

TEST_P(InstallWorkerLinks, ReplacesALinkInPlaceOfAFileWithoutWritingThroughIt) {
    const std::wstring victim = L"C:\\victim.txt", link = dir + L"\\" + GetParam();
    writeText(victim, "precious");
    makeDirs(dir);
    ASSERT_TRUE(hostSymlink(victim, link));
    EXPECT_EQ(runWorker(dir, false, "kmr"), successMessages());
    EXPECT_EQ(readBytes(victim), "precious");
    expectInstalled(dir, "kmr", probeBytes(), false);
}

INSTANTIATE_TEST_SUITE_P(Files, InstallWorkerLinks, testing::Values(L"Velmora.exe.new", L"Velmora.ico", L"velmora.dat"),
                         [](const auto& info) {
                             std::string name = narrow(info.param);
                             for (char& ch : name) if (ch == '.') ch = '_';
                             return name;
                         });

// A file held without delete sharing, as a virus scanner or the indexer holds one for a
// moment: released as soon as `releaseWhen` holds, polled against a deadline.
class Holder {
public:
    Holder(const std::wstring& path, std::function<bool()> releaseWhen)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)),
          thread_([this, releaseWhen] {
              waitUntil(releaseWhen, patience + 60000ms);
              release();
          }) {}
    ~Holder() {
        thread_.join();
        release();
    }
    bool holding() const { return file_ != INVALID_HANDLE_VALUE; }
private:
    void release() {
        HANDLE f = file_.exchange(INVALID_HANDLE_VALUE);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    std::atomic<HANDLE> file_;
    std::thread thread_;
};

// The app closes when asked, but its file stays held for 2 s after it has ended: the
// replacing rename waits for it, and the upgrade completes with nothing set aside.
TEST(InstallWorkerUpgrade, WaitsForAClosedAppsFileHeldForAMoment) {
    ASSERT_TRUE(copyTo(fakeAppExe(), installed));
    Proc app = start(installed);
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    // Held until 2 s after the app has ended, as a scanner looking at it then would.
    std::optional<std::chrono::steady_clock::time_point> ended;
    Holder scanner(installed, [&] {
        if (!ended && waitExit(app, 0ms)) ended = std::chrono::steady_clock::now();
        return ended && std::chrono::steady_clock::now() - *ended >= 2000ms;
    });
    ASSERT_TRUE(scanner.holding()) << GetLastError();

    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    EXPECT_TRUE(exitsWith(app, 0));
    expectInstalled(dir, "kmr", probeBytes(), true);
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
    // It really waited for the file (the step covers closing the app as well).
    auto t = lastRunTimes();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_GE(t[2] - t[1], 2000);
}

// An app that will not close is set aside; when the new file then cannot take the name
// within the wait (held by another program), the set-aside file gets its name back: the
// installed executable is the old one again and the app keeps running from it.
TEST(InstallWorkerUpgrade, GivesTheOldFileItsNameBackWhenTheNewOneCannotTakeIt) {
    ASSERT_TRUE(copyTo(fakeAppExe(), installed));
    Proc app = start(installed, {L"--ignore-close"});
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    const std::wstring fresh = installed + L".new";
    std::atomic<bool> finished{false};
    // The new file appears at once and stays while the worker waits 10 s for the app:
    // time enough to take hold of it.
    std::unique_ptr<Holder> held;
    std::thread taker([&] {
        if (waitUntil([&] { return exists(fresh); })) held = std::make_unique<Holder>(fresh, [&] { return finished.load(); });
    });
    auto want = progressUpTo(15);
    want.push_back("done 0 in-use");
    EXPECT_EQ(runWorker(dir, true, "kmr"), want);
    finished = true;
    taker.join();
    ASSERT_TRUE(held && held->holding()) << "the new file was never held";
    held.reset();
    EXPECT_EQ(readBytes(installed), readBytes(fakeAppExe()));
    EXPECT_TRUE(leftAside(dir).empty()) << describeFolder(dir);
    EXPECT_FALSE(waitExit(app, 0ms)) << "the app was ended";
    expectNoShortcutsOrEntry();
    kill(app);
}

// On a network drive (N: in the test prefix) no process is looked at, since a server
// that has gone away would hold the installer for the network's time-out: a file that
// nothing holds is replaced at once, and one that a copy runs from is set aside at once,
// the copy never asked to close.
TEST(InstallWorkerUpgrade, OnANetworkDriveARunningCopyIsSetAsideNotWaitedFor) {
    const std::wstring share = L"N:\\Velmora", exe = share + L"\\Velmora.exe";
    ASSERT_EQ(GetDriveTypeW(L"N:\\"), DRIVE_REMOTE) << "the template prefix has no network drive";
    ASSERT_TRUE(copyTo(fakeAppExe(), exe));
    EXPECT_EQ(runWorker(share, false, "kmr"), successMessages());
    EXPECT_EQ(readBytes(exe), probeBytes());
    EXPECT_TRUE(leftAside(share).empty()) << describeFolder(share);

    ASSERT_TRUE(copyTo(fakeAppExe(), exe));
    Proc app = start(exe);
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    EXPECT_EQ(runWorker(share, false, "kmr"), successMessages());
    EXPECT_EQ(readBytes(exe), probeBytes());
    auto aside = leftAside(share);
    ASSERT_EQ(aside.size(), 1u) << describeFolder(share);
    EXPECT_EQ(readBytes(aside[0]), readBytes(fakeAppExe()));
    // It closes when asked: still running, it never was.
    EXPECT_FALSE(waitExit(app, 0ms)) << "the copy was asked to close";
    kill(app);
}

} // namespace
