// Finding the runtime's library against real registry values and folder trees in the
// test prefix.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <array>

#include "discovery.h"
#include "strutil.h"
#include "win.h"

namespace {

const wchar_t* testKey = L"Software\\VelmoraUnitTest\\Discovery";

void setValue(HKEY root, const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
}

void setString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    setValue(root, key, name, type, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

TEST(RegString, ReadsStringValuesThatFitOnly) {
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey);
    const std::string key = "Software\\VelmoraUnitTest\\Discovery";
    setString(HKEY_CURRENT_USER, testKey, L"plain", L"C:\\Program Files\\x");
    setString(HKEY_CURRENT_USER, testKey, L"kurdish", L"C:\\\u06A9\u0648\u0631\u062F\u06CC");
    setString(HKEY_CURRENT_USER, testKey, L"fits", std::wstring(1023, L'a'));
    setString(HKEY_CURRENT_USER, testKey, L"too long", std::wstring(1024, L'a'));
    setString(HKEY_CURRENT_USER, testKey, L"multi", std::wstring(L"a\0b\0", 4), REG_MULTI_SZ);
    DWORD number = 120;
    setValue(HKEY_CURRENT_USER, testKey, L"number", REG_DWORD, &number, sizeof number);
    setValue(HKEY_CURRENT_USER, testKey, L"binary", REG_BINARY, "C:\\x", 4);
    setString(HKEY_CURRENT_USER, testKey, L"empty", L"");
    setValue(HKEY_CURRENT_USER, testKey, L"inner nul", REG_SZ, L"ab\0cd", 12);

    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "plain"), "C:\\Program Files\\x");
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "kurdish"), "C:\\کوردی");
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "fits"), std::string(1023, 'a'));
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "inner nul"), "ab");
    for (const char* gone : {"too long", "multi", "number", "binary", "empty", "missing"})
        EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), gone), "") << gone;
    EXPECT_EQ(regString(HKEY_CURRENT_USER, "Software\\VelmoraUnitTest\\NoSuchKey", "plain"), "");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelmoraUnitTest");
}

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
    // ProgramFiles(x86), ProgramFiles, LOCALAPPDATA: nullptr unset, "" empty, else under the root.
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
TEST(WebView2Dll, RegistryFirstThenNewestPerBaseFolder) {
    const std::string top = "C:\\velmora-unit-discovery";
    const char* vars[] = {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"};
    std::string saved[3];
    for (int i = 0; i < 3; i++) saved[i] = envVar(vars[i]);
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    int n = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.label);
        const std::string root = top + "\\" + std::to_string(n++);
        auto under = [&](const char* rel) { return joinPath(root, rel); };
        auto mkdirs = [](const std::string& p) { SHCreateDirectoryExW(nullptr, u16(p), nullptr); };
        for (const char* lib : s.libraries) {
            mkdirs(under(lib) + "\\x64");
            ASSERT_TRUE(writeFile(under(lib) + "\\x64\\EmbeddedBrowserWebView.dll", "MZ"));
        }
        for (const char* f : s.folders) mkdirs(under(f));
        for (const char* f : s.files) {
            mkdirs(std::string(dirName(under(f))));
            ASSERT_TRUE(writeFile(under(f), "x"));
        }
        for (int i = 0; i < 3; i++) {
            RegDeleteTreeW(records[i].first, records[i].second);
            const char* v = s.reg[i];
            if (!v) continue;
            std::string value = v;
            if (value == "dword:") {
                DWORD d = 1;
                setValue(records[i].first, records[i].second, L"EBWebView", REG_DWORD, &d, sizeof d);
                continue;
            }
            if (value == "long") value = "@" + std::string(1100, 'a') + "\\EBWebView";
            if (value[0] == '@') value = root + "\\" + value.substr(1);
            setString(records[i].first, records[i].second, L"EBWebView", std::wstring(u16(value)));
        }
        for (int i = 0; i < 3; i++) {
            if (!s.env[i]) SetEnvironmentVariableW(u16(vars[i]), nullptr);
            else SetEnvironmentVariableW(u16(vars[i]), u16(*s.env[i] ? under(s.env[i]) : ""));
        }
        SetCurrentDirectoryW(u16(root));
        std::string want = s.want ? joinPath(under(s.want), "x64\\EmbeddedBrowserWebView.dll") : "";
        EXPECT_EQ(webview2Dll(), want);
    }
    for (auto& [root, key] : records) RegDeleteTreeW(root, key);
    for (int i = 0; i < 3; i++) SetEnvironmentVariableW(u16(vars[i]), saved[i].empty() ? nullptr : (const wchar_t*)u16(saved[i]));
    SetCurrentDirectoryW(cwd);
}

} // namespace
