// Which role a copy plays, seen from outside: the app starts a browser, the installer
// shows the language chooser, the uninstaller asks its question in the marker's language.
#include <gtest/gtest.h>

#include "checks.h"
#include "lang.h"
#include "settings.h"

using namespace drv;

namespace {

// What the test looks for from outside; each value picks one branch of the switch in the test
// below.
enum class Seen { app, installer, uninstaller };

// Filled by position in the table, so a new field belongs at the end with a default, as grownTo
// has; anywhere else it shifts the values of the existing rows.
struct RoleCase {
    const char* label;
    const wchar_t* exeName;
    std::optional<std::string> marker; // nothing: no marker file
    std::vector<std::wstring> args;
    Seen role;
    // Read only for Seen::uninstaller, where the result of findLang is dereferenced at once, so
    // such a row must name a known code; the other rows pass nullptr.
    const char* lang; // language of the uninstaller's question
    // Zero leaves the marker as written. The one row that sets it uses 3ull << 30 = 3221225472
    // bytes, more than a signed 32-bit size can hold.
    uint64_t grownTo = 0; // the marker made that long by a hole after its content
};

// GoogleTest finds this by argument lookup and prints the label instead of dumping the fields'
// bytes.
void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.label; }

// Must stay above roleCases: both are initialized at run time in the order they stand, and the
// table copies this string.
const std::string megabyteOfJunk = [] {
    std::string s(1 << 20, '\0');
    // The same bytes in every run: 7, 138, then 269 cut to 13, and so on, repeating after 256.
    for (size_t i = 0; i < s.size(); i++) s[i] = char(i * 131 + 7);
    return s;
}();

// The size rows sit on either side of the limit: 3 + 4093 = 4096 bytes still counts as a marker, 3
// + 4094 = 4097 does not. Without an accepted marker the installer is expected even with
// --uninstall; an accepted one with an unknown code gives the question in "ckb".
const RoleCase roleCases[] = {
    {"installed", L"Velmora.exe", "kmr", {}, Seen::app, nullptr},
    {"installed_name_in_capitals", L"VELMORA.EXE", "kmr", {}, Seen::app, nullptr},
    {"download_copy_name", L"Velmora (1).exe", "kmr", {}, Seen::installer, nullptr},
    {"no_marker", L"Velmora.exe", std::nullopt, {}, Seen::installer, nullptr},
    {"not_installed_with_uninstall", L"Setup.exe", std::nullopt, {L"--uninstall"}, Seen::installer, nullptr},
    {"uninstall", L"Velmora.exe", "kmr", {L"--uninstall"}, Seen::uninstaller, "kmr"},
    {"uninstall_later_argument", L"Velmora.exe", "bad\r\n", {L"x", L"y", L"--uninstall"}, Seen::uninstaller, "bad"},
    {"uninstall_capital", L"Velmora.exe", "kmr", {L"--Uninstall"}, Seen::app, nullptr},
    {"uninstall_appended", L"Velmora.exe", "kmr", {L"--uninstall=yes"}, Seen::app, nullptr},
    {"uninstall_slash", L"Velmora.exe", "kmr", {L"/uninstall"}, Seen::app, nullptr},
    {"marker_code_in_capitals", L"Velmora.exe", "KMR", {L"--uninstall"}, Seen::uninstaller, "ckb"},
    {"marker_empty", L"Velmora.exe", "", {L"--uninstall"}, Seen::uninstaller, "ckb"},
    {"marker_with_bom", L"Velmora.exe", "\xEF\xBB\xBFkmr", {L"--uninstall"}, Seen::uninstaller, "ckb"},
    {"marker_blank_padded", L"Velmora.exe", " \tbad \r\n", {L"--uninstall"}, Seen::uninstaller, "bad"},
    // Past 4 KiB a marker is not read at all: the copy is not installed.
    {"marker_at_the_size_limit", L"Velmora.exe", "bad" + std::string(4093, ' '), {L"--uninstall"}, Seen::uninstaller,
     "bad"},
    {"marker_past_the_size_limit", L"Velmora.exe", "bad" + std::string(4094, ' '), {L"--uninstall"}, Seen::installer,
     nullptr},
    {"marker_megabyte_of_junk", L"Velmora.exe", megabyteOfJunk, {L"--uninstall"}, Seen::installer, nullptr},
    {"marker_three_gigabytes", L"Velmora.exe", "kmr", {}, Seen::installer, nullptr, 3ull << 30},
};

class Roles : public testing::TestWithParam<RoleCase> {};

TEST_P(Roles, RoleIsChosenFromNameMarkerAndArguments) {
    const RoleCase& c = GetParam();
    const std::wstring dir = L"C:\\apps\\Velmora";
    const std::wstring exe = dir + L"\\" + c.exeName;
    ASSERT_TRUE(copyTo(velmoraExe(), exe));
    // An empty string still makes a file of zero bytes; only nullopt leaves the marker out.
    if (c.marker) writeText(dir + L"\\velmora.dat", *c.marker);
    if (c.grownTo) {
        ASSERT_TRUE(growTo(dir + L"\\velmora.dat", c.grownTo));
    }
    const std::wstring chrome = L"C:\\pf\\Google\\Chrome\\Application\\chrome.exe";
    ASSERT_TRUE(copyTo(fakeBrowserExe(), chrome));

    Proc p = start(exe, c.args, {{L"ProgramFiles", L"C:\\pf"}, {L"ProgramFiles(x86)", L""}, {L"LOCALAPPDATA", L"C:\\lad"}});
    ASSERT_TRUE(p.handle) << describeProcess(p);
    switch (c.role) {
    case Seen::app:
        EXPECT_TRUE(exitsWith(p, 0));
        // The browser is a process of its own and may write its log after the app has ended, hence
        // the wait; the assertion also guards the [0] below.
        ASSERT_TRUE(waitFor([&] { return !fakeBrowserLog(chrome).empty(); },
                            [] { return "no browser log; default browser log: " + lastLines(defaultBrowserLog()); }));
        EXPECT_NE(fakeBrowserLog(chrome)[0].find(widen(std::string("--app=") + homeUrl)), std::wstring::npos);
        break;
    case Seen::installer: {
        HWND chooser = waitWindow(p.pid, L"VLLang");
        ASSERT_TRUE(chooser) << describeProcess(p);
        PostMessageW(chooser, WM_CLOSE, 0, 0);
        EXPECT_TRUE(exitsWith(p, 0));
        // Checked after the exit, when the installer can no longer start a browser.
        EXPECT_FALSE(exists(chrome + L".log"));
        break;
    }
    case Seen::uninstaller: {
        HWND box = waitMessageBox(p.pid);
        ASSERT_TRUE(box) << describeProcess(p);
        EXPECT_EQ(narrow(messageBoxText(box)), findLang(c.lang)->UninstallAsk);
        EXPECT_EQ(narrow(text(box)), "Velmora");
        pressButton(box, IDNO);
        EXPECT_TRUE(exitsWith(p, 0));
        EXPECT_FALSE(exists(chrome + L".log"));
        break;
    }
    }
    // A failed EXPECT does not leave the test, so a process that did not exit in time is ended
    // here.
    kill(p);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Roles, testing::ValuesIn(roleCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
