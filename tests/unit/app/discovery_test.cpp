// Finding the runtime's library against real registry values and folder trees in the
// test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>

#include "discovery.h"
#include "driver.h"
#include "envguard.h"
#include "paths.h"
#include "win.h"

namespace {


// The three places the runtime's updater records its folder, in the order they count.
const std::pair<HKEY, const wchar_t*> records[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
};

// Folder shorthands under a scenario's root: the three base folders.
#define X86 "pf86\\Microsoft\\EdgeWebView\\Application\\"
#define PF "pf\\Microsoft\\EdgeWebView\\Application\\"
#define LAD "lad\\Microsoft\\EdgeWebView\\Application\\"
#define REL "Microsoft\\EdgeWebView\\Application\\"

struct Scenario {
    const char* label;
    std::vector<const char*> libraries; // EBWebView folders given x64\EmbeddedBrowserWebView.dll
    std::vector<const char*> folders;   // other folders ("...\x64\EmbeddedBrowserWebView.dll" as a folder)
    std::vector<const char*> files;     // plain files
    // Values of the three records: nullptr none; "@" starts a path under the root;
    // "dword:" a number; "long" a path beyond the reader's buffer.
    std::array<const char*, 3> reg;
    // ProgramFiles(x86), ProgramFiles, LOCALAPPDATA: nullptr unset, "" empty, "=x" the value
    // x as it stands, else under the root.
    std::array<const char*, 3> env;
    const char* want; // EBWebView folder under the root, or nullptr for nothing found
};

const std::array<const char*, 3> noReg{nullptr, nullptr, nullptr};
const std::array<const char*, 3> allBases{"pf86", "pf", "lad"};

const Scenario scenarios[] = {
    {"nothing_anywhere", {}, {}, {}, noReg, allBases, nullptr},
    {"numeric_order_not_text", {X86 "9.0.1\\EBWebView", X86 "10.0.1\\EBWebView"}, {}, {}, noReg, allBases,
     X86 "10.0.1\\EBWebView"},
    {"longer_version_first", {X86 "100.0\\EBWebView", X86 "100.0.1\\EBWebView"}, {}, {}, noReg, allBases,
     X86 "100.0.1\\EBWebView"},
    {"newest_without_library_passed_over", {X86 "100.0\\EBWebView"}, {X86 "120.0\\EBWebView"}, {}, noReg,
     allBases, X86 "100.0\\EBWebView"},
    {"digit_then_letters_counts_zero", {X86 "1abc\\EBWebView", X86 "0.5\\EBWebView"}, {}, {}, noReg, allBases,
     X86 "0.5\\EBWebView"},
    {"digit_then_letters_below_one", {X86 "1abc\\EBWebView", X86 "1.0\\EBWebView"}, {}, {}, noReg, allBases,
     X86 "1.0\\EBWebView"},
    {"letters_and_files_left_out", {X86 "abc\\EBWebView", X86 "1abc\\EBWebView"}, {}, {X86 "120.0"}, noReg,
     allBases, X86 "1abc\\EBWebView"},
    {"huge_number_is_newest", {X86 "99999999999999999999999.0\\EBWebView", X86 "120.0\\EBWebView"}, {}, {}, noReg,
     allBases, X86 "99999999999999999999999.0\\EBWebView"},
    {"empty_pieces_count_zero", {X86 "1..5\\EBWebView", X86 "1.0.4\\EBWebView"}, {}, {}, noReg, allBases,
     X86 "1..5\\EBWebView"},
    {"library_named_folder_does_not_pass", {X86 "1.0\\EBWebView"}, {X86 "2.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
     {}, noReg, allBases, X86 "1.0\\EBWebView"},
    {"base_folders_in_order_before_versions", {LAD "300.0\\EBWebView", PF "200.0\\EBWebView", X86 "1.0\\EBWebView"},
     {}, {}, noReg, allBases, X86 "1.0\\EBWebView"},
    {"program_files_before_local", {LAD "300.0\\EBWebView", PF "200.0\\EBWebView"}, {}, {}, noReg, allBases,
     PF "200.0\\EBWebView"},
    // A base folder is never looked for relative to the current folder (the root here).
    {"unset_x86_variable_only_removes_that_base",
     {X86 "900.0\\EBWebView", LAD "3.0\\EBWebView", REL "999.0\\EBWebView"}, {}, {}, noReg,
     {nullptr, "pf", "lad"}, LAD "3.0\\EBWebView"},
    {"empty_variables_skipped",
     {X86 "900.0\\EBWebView", PF "800.0\\EBWebView", LAD "3.0\\EBWebView", REL "999.0\\EBWebView"}, {}, {},
     noReg, {"", "", "lad"}, LAD "3.0\\EBWebView"},
    // "." would name the folder the app happens to start in: as good as unset.
    {"relative_variables_skipped", {REL "999.0\\EBWebView", LAD "3.0\\EBWebView"}, {}, {}, noReg,
     {"=.", "=Programs", "lad"}, LAD "3.0\\EBWebView"},
    {"registry_before_any_scan", {"old\\EBWebView", X86 "500.0\\EBWebView"}, {}, {},
     {nullptr, nullptr, "@old\\EBWebView"}, allBases, "old\\EBWebView"},
    {"registry_records_in_order", {"a\\EBWebView", "b\\EBWebView", "c\\EBWebView"}, {}, {},
     {"@a\\EBWebView", "@b\\EBWebView", "@c\\EBWebView"}, allBases, "a\\EBWebView"},
    {"registry_without_library_passed_over", {"b\\EBWebView", X86 "5.0\\EBWebView"}, {"a\\EBWebView"}, {},
     {"@a\\EBWebView", "@b\\EBWebView", nullptr}, allBases, "b\\EBWebView"},
    {"registry_missing_library_scan_still_counts", {X86 "5.0\\EBWebView"}, {"a\\EBWebView"}, {},
     {"@a\\EBWebView", nullptr, "@nowhere\\EBWebView"}, allBases, X86 "5.0\\EBWebView"},
    {"registry_wrong_type_or_too_long_passed_over", {"a\\EBWebView", X86 "5.0\\EBWebView"}, {}, {},
     {"dword:", "long", nullptr}, allBases, X86 "5.0\\EBWebView"},
    {"registry_relative_folder_passed_over", {X86 "5.0\\EBWebView", "EBWebView"}, {}, {},
     {nullptr, nullptr, "EBWebView"}, allBases, X86 "5.0\\EBWebView"},
    {"registry_uncleaned_path", {"a\\EBWebView"}, {}, {}, {nullptr, nullptr, "@x\\..\\a\\\\EBWebView\\"},
     {nullptr, nullptr, nullptr}, "a\\EBWebView"},
};


// One test walks every scenario: the records are machine-wide, and unit tests of the
// shared prefix may run at the same time.
class WebView2Dll : public testing::Test {
protected:
    void SetUp() override { GetCurrentDirectoryW(MAX_PATH, cwd); }
    // Here, so that an ASSERT's early return runs it too: the later tests of this process
    // share its current folder, and every test of the shared prefix its registry.
    void TearDown() override {
        for (auto& [root, key] : records) drv::deleteRegTree(root, key);
        SetCurrentDirectoryW(cwd);
    }
    static constexpr const wchar_t* vars[3] = {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"};
    const EnvGuard keep[3] = {EnvGuard(vars[0]), EnvGuard(vars[1]), EnvGuard(vars[2])};
    wchar_t cwd[MAX_PATH] = {};
};

TEST_F(WebView2Dll, RegistryFirstThenNewestPerBaseFolder) {
    const std::string top = "C:\\velmora-unit-discovery";
    // The shared prefix outlives the run: what an earlier run left under a scenario's
    // number (with the scenarios then in another order) must not count as this one's.
    deleteTree(top);
    int n = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.label);
        const std::string root = top + "\\" + std::to_string(n++);
        auto under = [&](const char* rel) { return joinPath(root, rel); };
        for (const char* lib : s.libraries) {
            ASSERT_TRUE(makeDirs(under(lib) + "\\x64"));
            ASSERT_TRUE(writeFile(under(lib) + "\\x64\\EmbeddedBrowserWebView.dll", "MZ"));
        }
        for (const char* f : s.folders) ASSERT_TRUE(makeDirs(under(f)));
        for (const char* f : s.files) {
            ASSERT_TRUE(makeDirs(std::string(dirName(under(f)))));
            ASSERT_TRUE(writeFile(under(f), "x"));
        }
        for (int i = 0; i < 3; i++) {
            auto [hive, key] = records[i];
            drv::deleteRegTree(hive, key);
            const char* v = s.reg[i];
            if (!v) continue;
            std::string value = v;
            if (value == "dword:") {
                ASSERT_TRUE(drv::setRegDword(hive, key, L"EBWebView", 1));
                continue;
            }
            if (value == "long") value = "@" + std::string(1100, 'a') + "\\EBWebView";
            if (value[0] == '@') value = root + "\\" + value.substr(1);
            ASSERT_TRUE(drv::setRegString(hive, key, L"EBWebView", drv::widen(value)));
        }
        for (int i = 0; i < 3; i++) {
            if (!s.env[i]) SetEnvironmentVariableW(vars[i], nullptr);
            else if (s.env[i][0] == '=') SetEnvironmentVariableW(vars[i], u16(s.env[i] + 1));
            else SetEnvironmentVariableW(vars[i], u16(*s.env[i] ? under(s.env[i]) : ""));
        }
        SetCurrentDirectoryW(u16(root));
        std::string want = s.want ? joinPath(under(s.want), "x64\\EmbeddedBrowserWebView.dll") : "";
        EXPECT_EQ(webview2Dll(), want);
    }
}

} // namespace
