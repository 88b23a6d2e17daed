// What start-up pulls in, and the stack guard: no cryptography DLL is loaded when the
// installer or the app starts, nor the shell or the common controls when the app starts
// (only the installer and the uninstaller use them, and a link opened in the browser), and the guard is seeded at every start and ends the
// process at once when a frame's guard was overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "checks.h"
#include "runtime.h"
#include "stackguard.h"

using namespace drv;

namespace {

// DLLs that seeding a random number through CryptoAPI or RtlGenRandom loads.
const wchar_t* const cryptographyDlls[] = {L"bcrypt.dll", L"bcryptprimitives.dll", L"crypt32.dll", L"cryptbase.dll",
                                           L"cryptsp.dll", L"dssenh.dll", L"ncrypt.dll", L"rsaenh.dll"};

// What only the installer, the uninstaller and an address opened in the browser use.
const wchar_t* const setupDlls[] = {L"shell32.dll", L"comctl32.dll"};

struct StartCase {
    const char* label;
    bool installed;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, LoadsNoDllItDoesNotNeed) {
    const std::wstring lad = L"C:\\lad", runtime = rt::versionFolder(lad, L"120.0.2210.91");
    std::wstring exe = velmoraExe();
    if (GetParam().installed) {
        exe = L"C:\\apps\\Velmora\\Velmora.exe";
        ASSERT_TRUE(copyTo(velmoraExe(), exe));
        writeText(L"C:\\apps\\Velmora\\velmora.dat", "kmr");
        ASSERT_TRUE(rt::install(runtime));
    }
    LoadWatch watch(exe, {}, {{L"LOCALAPPDATA", lad}});
    ASSERT_TRUE(watch.proc.handle);
    auto seen = [&] {
        std::string names;
        for (const std::wstring& n : watch.loaded()) names += " " + narrow(n);
        return describeProcess(watch.proc) + "\nloaded:" + names;
    };
    // Started: the installer's chooser shows; the app has set its view up in the runtime.
    ASSERT_TRUE(waitFor(
        [&] {
            if (GetParam().installed) return rt::count(runtime, "controller.MoveFocus 0") >= 1;
            auto chooser = topWindows(watch.proc.pid, L"VLLang");
            return !chooser.empty() && IsWindowVisible(chooser[0]);
        },
        seen));
    auto loaded = watch.loaded();
    auto has = [&](const wchar_t* dll) { return std::find(loaded.begin(), loaded.end(), dll) != loaded.end(); };
    // The loads were seen at all: what every start needs is there.
    EXPECT_TRUE(has(L"user32.dll")) << seen();
    if (GetParam().installed) {
        EXPECT_TRUE(has(L"embeddedbrowserwebview.dll")) << seen();
    }
    std::vector<std::string> found;
    for (const wchar_t* dll : cryptographyDlls)
        if (has(dll)) found.push_back(narrow(dll));
    if (GetParam().installed)
        for (const wchar_t* dll : setupDlls)
            if (has(dll)) found.push_back(narrow(dll));
    EXPECT_EQ(found, std::vector<std::string>{}) << seen();
}

INSTANTIATE_TEST_SUITE_P(Table, Start, testing::Values(StartCase{"installer", false}, StartCase{"app", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The installer binds the common controls by name at its start: what loads is version 6,
// the side-by-side copy its manifest asks for (the wizard's progress bar is drawn by it),
// never the system folder's older one.
TEST(InstallerStart, CommonControlsAreTheSideBySideVersionSix) {
    LoadWatch watch(velmoraExe());
    ASSERT_TRUE(watch.proc.handle);
    auto controls = [&] {
        std::vector<std::string> out;
        for (const std::wstring& p : watch.loadedPaths())
            if (p.ends_with(L"\\comctl32.dll")) out.push_back(narrow(p));
        return out;
    };
    auto seen = [&] {
        std::string names;
        for (const std::string& p : controls()) names += " " + p;
        return describeProcess(watch.proc) + "\ncommon controls loaded:" + names;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            auto chooser = topWindows(watch.proc.pid, L"VLLang");
            return !chooser.empty() && IsWindowVisible(chooser[0]);
        },
        seen));
    ASSERT_FALSE(controls().empty()) << seen();
    for (const std::string& p : controls())
        EXPECT_NE(p.find("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos)
            << seen();
}

const std::wstring guardProbe = widen(VELMORA_BUILD_DIR "/tests/guardprobe.exe");

// The guard in force in one start of the probe, as it wrote it.
std::string guardOfOneStart(const std::wstring& file) {
    Proc p = start(guardProbe, {file});
    EXPECT_TRUE(exitsWith(p, 0));
    return readBytes(file).value_or("(nothing written)");
}

TEST(StackGuard, SeededAfreshAtEveryStart) {
    char unseeded[17];
    snprintf(unseeded, sizeof unseeded, "%016llx", static_cast<unsigned long long>(unseededGuard));
    std::string first = guardOfOneStart(L"C:\\guard1.txt"), second = guardOfOneStart(L"C:\\guard2.txt");
    EXPECT_EQ(first.size(), 16u) << first;
    EXPECT_NE(first, unseeded);
    EXPECT_NE(second, unseeded);
    EXPECT_NE(first, second);
}

// Without a message or a window: the process is gone at once, with the status that
// Windows gives a failed stack check.
TEST(StackGuard, OverrunEndsTheProcessAtOnce) {
    Proc p = start(guardProbe, {L"--overrun"});
    ASSERT_TRUE(p.handle);
    EXPECT_TRUE(exitsWith(p, STATUS_STACK_BUFFER_OVERRUN));
}

} // namespace
