// The installation worker run on its own, as the wizard starts it: what it writes,
// what it posts, and where it stops when a step fails.
#include <gtest/gtest.h>

#include <functional>

#include "driver.h"
#include "installation.h"

using namespace drv;
using namespace inst;

namespace {

const std::wstring dir = oddParent + L"\\Velmora";

// runWorker starts the probe by default, and the worker installs the file it is running from. The
// installed Velmora.exe must therefore hold the probe's bytes, not those of velmoraExe().
std::string probeBytes() { return *readBytes(installProbeExe()); }

TEST(InstallWorker, InstallsEverythingAndReportsEachStep) {
    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    expectInstalled(dir, "kmr", probeBytes(), true);
    // The pauses alone make 1.79 s; the last message comes after all of them.
    auto t = lastRunTimes();
    // Seven progress messages and the closing one make eight times. A shorter list ends the test
    // here, before t[7] reads past its end.
    ASSERT_EQ(t.size(), 8u);
    // The bound is 1320 + 250 - 50 = 1520 ms. The 1790 ms total has one more 220 ms pause, which
    // this span does not count, and 50 ms are allowed for timing error.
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
    // Five bytes, longer than the three of a new marker: overwriting without cutting the file to
    // length would leave the line break behind, and the exact comparison would fail.
    writeText(dir + L"\\velmora.dat", "ckb\r\n");
    writeText(dir + L"\\notes.txt", "the user's");
    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    // The second run meets the shortcuts and registry entry of the first. The language changes
    // between them, so the marker shows which run wrote it.
    EXPECT_EQ(runWorker(dir, true, "ckb"), successMessages());
    expectInstalled(dir, "ckb", probeBytes(), true);
    EXPECT_EQ(readBytes(dir + L"\\notes.txt"), "the user's");
}

TEST(InstallWorker, RunFromTheTargetItselfSkipsTheCopy) {
    // The running file is the target, in other letter case: copying it over itself
    // would fail, since a running executable cannot be replaced.
    const std::wstring target = L"C:\\Apps Ş\\velmora\\Velmora.exe";
    ASSERT_TRUE(copyTo(installProbeExe(), target));
    // The folder is given in capitals while the process runs from the mixed-case path; Windows
    // takes both for the same file. The full list of messages is still expected, so the skipped
    // copy does not drop a step.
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
    // The size is in bytes and includes the closing null: 19 characters give (19 + 1) * 2 = 40.
    RegSetValueExW(k, L"Programs", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(nowhere.c_str()),
                   DWORD((nowhere.size() + 1) * 2));
    RegCloseKey(k);
    const std::wstring parent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // The key has to go first, because RegCreateKeyExW opens an existing key as it is and ignores
    // the volatile option.
    RegDeleteTreeW(HKEY_CURRENT_USER, parent.c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, parent.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);

    EXPECT_EQ(runWorker(dir, true, "kmr"), successMessages());
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), "kmr");
    // The desktop link is still made, so one shortcut failing must not keep the worker from the
    // other.
    EXPECT_TRUE(exists(desktopLink()));
    EXPECT_FALSE(regValueNames(uninstallKey));
}

// One obstacle and where it stops the worker. lastProgress is the last percentage posted before
// the failure, and check looks at the disk after the worker has ended but before the process from
// setUp is killed.
struct FailCase {
    const char* label;
    std::function<Proc()> setUp; // may start a process that is killed afterwards
    int lastProgress;
    std::function<void()> check;
};

// GoogleTest finds this overload by the argument's type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

// Trouble with the folder stops the run after 5, with the executable after 15, and with the icon
// or marker after 40. The checks also pin how far the files got by then.
const FailCase failCases[] = {
    {"file_in_place_of_folder", [] { writeText(dir, "a file"); return Proc{}; }, 5,
     [] { EXPECT_EQ(readBytes(dir), "a file"); }},
    {"parent_is_a_file", [] { writeText(L"C:\\Users Ş\\بەرنامە ڤ", "a file"); return Proc{}; }, 5,
     [] { EXPECT_FALSE(exists(dir)); }},
    {"new_file_cannot_be_written",
     [] {
         // A file cannot be created where a folder stands, and the child keeps that folder from
         // being removed as an empty one.
         makeDirs(dir + L"\\Velmora.exe.new\\kept");
         return Proc{};
     },
     15, [] { EXPECT_FALSE(exists(dir + L"\\Velmora.exe")); }},
    {"rename_fails_and_new_file_stays",
     [] {
         // Here the new file can be written in full and only the rename onto Velmora.exe fails, so
         // the probe's bytes are expected under the .new name.
         makeDirs(dir + L"\\Velmora.exe\\in the way");
         return Proc{};
     },
     15, [] { EXPECT_EQ(readBytes(dir + L"\\Velmora.exe.new"), probeBytes()); }},
    {"installed_copy_is_running",
     [] { return startInstalledCopy(dir); },
     15,
     [] {
         EXPECT_EQ(readBytes(dir + L"\\Velmora.exe"), readBytes(velmoraExe()));
         EXPECT_EQ(readBytes(dir + L"\\Velmora.exe.new"), probeBytes());
     }},
    {"icon_cannot_be_written",
     [] {
         // The icon is written before the marker, so a missing marker shows that the worker
         // stopped at the icon.
         makeDirs(dir + L"\\Velmora.ico\\kept");
         return Proc{};
     },
     40, [] { EXPECT_FALSE(exists(dir + L"\\velmora.dat")); }},
    {"marker_cannot_be_written",
     [] {
         makeDirs(dir + L"\\velmora.dat\\kept");
         return Proc{};
     },
     40,
     [] {
         EXPECT_EQ(readBytes(dir + L"\\Velmora.ico"), committedIcon());
         EXPECT_EQ(readBytes(dir + L"\\Velmora.exe"), probeBytes());
     }},
    // Writes through a link in the folder's place would land wherever it points.
    {"folder_is_a_link",
     [] {
         makeDirs(L"C:\\elsewhere");
         makeDirs(oddParent);
         EXPECT_TRUE(hostSymlink(L"C:\\elsewhere", dir));
         return Proc{};
     },
     5, [] { EXPECT_FALSE(exists(L"C:\\elsewhere\\Velmora.exe.new")); EXPECT_FALSE(exists(L"C:\\elsewhere\\Velmora.exe")); }},
};

class InstallWorkerFails : public testing::TestWithParam<FailCase> {};

TEST_P(InstallWorkerFails, StopsAtTheFailedStepWithNothingAfter) {
    const FailCase& c = GetParam();
    // Kept until the end of the test: a process started by setUp must hold its file open while the
    // worker runs. Cases without one return an empty Proc.
    Proc running = c.setUp();
    auto want = progressUpTo(c.lastProgress);
    want.push_back("done 0");
    EXPECT_EQ(runWorker(dir, true, "kmr"), want);
    c.check();
    // Nothing of the later steps happened.
    expectNoShortcutsOrEntry();
    kill(running);
}

INSTANTIATE_TEST_SUITE_P(Table, InstallWorkerFails, testing::ValuesIn(failCases),
                         [](const auto& info) { return std::string(info.param.label); });

class InstallWorkerLinks : public testing::TestWithParam<const wchar_t*> {};

TEST_P(InstallWorkerLinks, ReplacesALinkInPlaceOfAFileWithoutWritingThroughIt) {
    const std::wstring victim = L"C:\\victim.txt", link = dir + L"\\" + GetParam();
    writeText(victim, "precious");
    // The folder has to exist before a link can be placed in it.
    makeDirs(dir);
    ASSERT_TRUE(hostSymlink(victim, link));
    EXPECT_EQ(runWorker(dir, false, "kmr"), successMessages());
    // The check that tells a replaced link from a followed one: with the icon or marker written
    // through the link, reading it back would still give the right bytes.
    EXPECT_EQ(readBytes(victim), "precious");
    expectInstalled(dir, "kmr", probeBytes(), false);
}

INSTANTIATE_TEST_SUITE_P(Files, InstallWorkerLinks, testing::Values(L"Velmora.exe.new", L"Velmora.ico", L"velmora.dat"),
                         [](const auto& info) {
                             std::string name = narrow(info.param);
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Velmora.exe.new" becomes "Velmora_exe_new".
                             for (char& ch : name) if (ch == '.') ch = '_';
                             return name;
                         });

} // namespace
