// Shell folders, shortcut files and registry writes, checked against what Windows
// stores: exact value bytes, and shortcuts read back through the shell's link object.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include "driver.h"
#include "paths.h"
#include "shell.h"
#include "unicode.h"
#include "win.h"

using namespace drv;

namespace {

// Tests of this program share one prefix and may run at once: each gets its own key.
std::string testKey(const char* name) {
    return std::string("Software\\VelmoraTest\\") + name + "-" + std::to_string(GetCurrentProcessId());
}

TEST(Shell, StringValuesCountUtf16UnitsAndTheirNul) {
    struct Case { const char* value; size_t bytes; };
    const Case cases[] = {
        {"", 2},
        {"1.0", 8},
        {"C:\\Apps\\ڤێلمۆرا\\Velmora.ico", 2 * (27 + 1)},
        {"\xF0\x9F\x98\x80", 6}, // one letter beyond the first plane: two units
    };
    std::string key = testKey("String");
    HKEY k = regOpen(key);
    ASSERT_TRUE(k);
    for (const Case& c : cases) {
        regSetString(k, "v", c.value);
        auto got = regValue(widen(key), L"v");
        ASSERT_TRUE(got) << c.value;
        EXPECT_EQ(got->type, DWORD(REG_SZ)) << c.value;
        EXPECT_EQ(got->bytes.size(), c.bytes) << c.value;
        EXPECT_EQ(got->bytes, regSz(widen(c.value))) << c.value;
    }
    // Text Windows cannot hold is not written at all, rather than cut short.
    regSetString(k, "v", std::string("a\0b", 3));
    EXPECT_EQ(regValue(widen(key), L"v")->bytes, regSz(widen(cases[3].value)));
    RegCloseKey(k);
    regDelete(key);
}

TEST(Shell, DwordValuesAreFourLittleEndianBytes) {
    std::string key = testKey("Dword");
    HKEY k = regOpen(key);
    ASSERT_TRUE(k);
    for (uint32_t v : {0u, 1u, 4096u, 0x12345678u, 0xFFFFFFFFu}) {
        regSetDword(k, "n", v);
        auto got = regValue(widen(key), L"n");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->type, DWORD(REG_DWORD));
        EXPECT_EQ(got->bytes, std::string({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}));
    }
    RegCloseKey(k);
    regDelete(key);
}

TEST(Shell, OpeningCreatesParentsAndReopensAnExistingKey) {
    std::string key = testKey("Open") + "\\a\\b";
    HKEY k = regOpen(key);
    ASSERT_TRUE(k);
    regSetString(k, "Name", "first");
    regSetDword(k, "Size", 7);
    RegCloseKey(k);

    k = regOpen(key);
    ASSERT_TRUE(k);
    regSetString(k, "Name", "second");
    RegCloseKey(k);
    EXPECT_EQ(regValue(widen(key), L"Name")->bytes, regSz(L"second"));
    EXPECT_EQ(regValue(widen(key), L"Size")->bytes, regDword(7));
    EXPECT_EQ(regValueNames(widen(key)), (std::vector<std::wstring>{L"Name", L"Size"}));
    regDelete(testKey("Open"));
}

TEST(Shell, OpeningFailsWhereNoKeyCanBeMade) {
    // A key that lives only in memory cannot have a lasting child.
    std::string parent = testKey("Volatile");
    HKEY v;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, widen(parent).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &v, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(v);
    EXPECT_EQ(regOpen(parent + "\\Velmora"), nullptr);
    EXPECT_EQ(regOpen(std::string("x\0y", 3)), nullptr);
    regDelete(parent);
}

TEST(Shell, DeletingRemovesTheWholeKeyAndAMissingKeyIsNoError) {
    std::string base = testKey("Delete");
    HKEY k = regOpen(base + "\\Velmora\\Sub");
    ASSERT_TRUE(k);
    regSetDword(k, "x", 1);
    RegCloseKey(k);
    k = regOpen(base + "\\Velmora");
    regSetString(k, "DisplayName", "Velmora");
    RegCloseKey(k);
    k = regOpen(base + "\\Sibling");
    regSetString(k, "keep", "yes");
    RegCloseKey(k);

    regDelete(base + "\\Velmora");
    EXPECT_FALSE(regValueNames(widen(base + "\\Velmora")));
    EXPECT_FALSE(regValueNames(widen(base + "\\Velmora\\Sub")));
    regDelete(base + "\\Velmora");
    regDelete(base + "\\Never\\There");
    EXPECT_EQ(regValue(widen(base + "\\Sibling"), L"keep")->bytes, regSz(L"yes"));
    // No path at all must never mean the whole of the user's registry.
    regDelete("");
    EXPECT_EQ(regValue(widen(base + "\\Sibling"), L"keep")->bytes, regSz(L"yes"));
    regDelete(base);
}

class ShellLinks : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        dir = joinPath(tempDir(), "velmora shell " + std::to_string(GetCurrentProcessId()) + "\\ڤێلمۆرا Velmora");
        ASSERT_TRUE(makeDirs(dir));
    }
    void TearDown() override { deleteTree(std::string(dirName(dir))); }
    std::string dir;
};

TEST_F(ShellLinks, ShortcutReadsBackWithEveryProperty) {
    std::string exe = joinPath(dir, "Velmora.exe"), ico = joinPath(dir, "Velmora.ico");
    ASSERT_TRUE(writeFile(exe, "MZ"));
    ASSERT_TRUE(writeFile(ico, "ico"));
    std::string link = joinPath(dir, "Velmora.lnk");
    ASSERT_TRUE(makeShortcut(link, exe, "", dir, ico, "Velmora"));
    auto s = readShortcut(widen(link));
    ASSERT_TRUE(s);
    EXPECT_EQ(narrow(s->target), exe);
    EXPECT_EQ(s->args, L"");
    EXPECT_EQ(narrow(s->workDir), dir);
    EXPECT_EQ(narrow(s->icon), ico);
    EXPECT_EQ(s->iconIndex, 0);
    EXPECT_EQ(s->description, L"Velmora");

    // Saving again replaces the file.
    ASSERT_TRUE(makeShortcut(link, exe, "--x", dir, ico, "other"));
    EXPECT_EQ(readShortcut(widen(link))->args, L"--x");
}

TEST_F(ShellLinks, ShortcutThatCannotBeSavedIsFalse) {
    std::string exe = joinPath(dir, "Velmora.exe");
    EXPECT_FALSE(makeShortcut(joinPath(dir, "missing\\Velmora.lnk"), exe, "", dir, exe, "Velmora"));
    EXPECT_FALSE(isFile(joinPath(dir, "missing\\Velmora.lnk")));
    std::string link = joinPath(dir, "Velmora.lnk");
    EXPECT_FALSE(makeShortcut(link, exe, std::string("a\0b", 3), dir, exe, "Velmora"));
    EXPECT_FALSE(isFile(link));
}

TEST_F(ShellLinks, TargetIsReadFromTheShortcutAlone) {
    std::string exe = joinPath(dir, "Velmora.exe"), link = joinPath(dir, "Velmora.lnk");
    ASSERT_TRUE(writeFile(exe, "MZ"));
    ASSERT_TRUE(makeShortcut(link, exe, "--x", dir, exe, "Velmora"));
    EXPECT_EQ(shortcutTarget(link), exe);
    // The target is not looked for: gone, it is still named.
    ASSERT_TRUE(deleteFile(exe));
    EXPECT_EQ(shortcutTarget(link), exe);
    // No shortcut, or a file that is none: no target.
    EXPECT_EQ(shortcutTarget(joinPath(dir, "missing.lnk")), "");
    std::string fake = joinPath(dir, "fake.lnk");
    ASSERT_TRUE(writeFile(fake, "not a shortcut"));
    EXPECT_EQ(shortcutTarget(fake), "");
    EXPECT_EQ(shortcutTarget(std::string("a\0b", 3)), "");
}

TEST(Shell, KnownFolders) {
    const GUID unknown = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(knownFolder(unknown), "");
    std::string programs = knownFolder(FOLDERID_Programs);
    EXPECT_TRUE(equalFold(baseName(programs), "Programs")) << programs;
    EXPECT_TRUE(isAbsolutePath(programs)) << programs;
    EXPECT_TRUE(equalFold(baseName(knownFolder(FOLDERID_Desktop)), "Desktop"));
}

const wchar_t* regTestKey = L"Software\\VelmoraUnitTest\\Registry";

TEST(RegString, ReadsStringValuesThatFitOnly) {
    const HKEY hkcu = HKEY_CURRENT_USER;
    drv::deleteRegTree(hkcu, regTestKey);
    const std::string key = "Software\\VelmoraUnitTest\\Registry";
    ASSERT_TRUE(drv::setRegString(hkcu, regTestKey, L"plain", L"C:\\Program Files\\x"));
    ASSERT_TRUE(drv::setRegString(hkcu, regTestKey, L"kurdish", L"C:\\\u06A9\u0648\u0631\u062F\u06CC"));
    ASSERT_TRUE(drv::setRegString(hkcu, regTestKey, L"fits", std::wstring(1023, L'a')));
    ASSERT_TRUE(drv::setRegString(hkcu, regTestKey, L"too long", std::wstring(1024, L'a')));
    const std::wstring multi(L"a\0b\0", 4);
    ASSERT_TRUE(drv::setRegValue(hkcu, regTestKey, L"multi", REG_MULTI_SZ, multi.c_str(),
                                 DWORD((multi.size() + 1) * sizeof(wchar_t))));
    ASSERT_TRUE(drv::setRegDword(hkcu, regTestKey, L"number", 120));
    ASSERT_TRUE(drv::setRegValue(hkcu, regTestKey, L"binary", REG_BINARY, "C:\\x", 4));
    ASSERT_TRUE(drv::setRegString(hkcu, regTestKey, L"empty", L""));
    ASSERT_TRUE(drv::setRegValue(hkcu, regTestKey, L"inner nul", REG_SZ, L"ab\0cd", 12));

    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "plain"), "C:\\Program Files\\x");
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "kurdish"), "C:\\کوردی");
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "fits"), std::string(1023, 'a'));
    EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), "inner nul"), "ab");
    for (const char* gone : {"too long", "multi", "number", "binary", "empty", "missing"})
        EXPECT_EQ(regString(HKEY_CURRENT_USER, key.c_str(), gone), "") << gone;
    EXPECT_EQ(regString(HKEY_CURRENT_USER, "Software\\VelmoraUnitTest\\NoSuchKey", "plain"), "");
    drv::deleteRegTree(hkcu, L"Software\\VelmoraUnitTest");
}

} // namespace
