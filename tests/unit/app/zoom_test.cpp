// The data folder and the saved zoom as read at start, against real files.
#include <gtest/gtest.h>

#include <windows.h>

#include "datadir.h"
#include "envguard.h"
#include "paths.h"
#include "unicode.h"
#include "win.h"
#include "zoom.h"

namespace {

TEST(DataDir, LocalAppDataOrTheTemporaryFolder) {
    {
        EnvGuard lad(L"LOCALAPPDATA", L"C:\\users\\me\\AppData\\Local");
        EXPECT_EQ(dataDir(), "C:\\users\\me\\AppData\\Local\\Velmora");
    }
    {
        EnvGuard lad(L"LOCALAPPDATA", L"C:\\lad\\");
        EXPECT_EQ(dataDir(), "C:\\lad\\Velmora");
    }
    struct Case { const wchar_t* tmp; const char* want; };
    const Case cases[] = {
        {L"C:\\windows\\temp", "C:\\windows\\temp\\Velmora"},
        {L"C:\\windows\\temp\\", "C:\\windows\\temp\\Velmora"},
        {L"C:\\", "C:\\Velmora"}, // a drive root keeps its separator
    };
    for (const Case& c : cases) {
        EnvGuard tmp(L"TMP", c.tmp);
        // A relative value would name a folder under wherever the process started.
        for (const wchar_t* unusable : {static_cast<const wchar_t*>(nullptr), L"", L".", L"Local", L"\\lad", L"C:lad"}) {
            EnvGuard lad(L"LOCALAPPDATA", unusable);
            EXPECT_TRUE(equalFold(dataDir(), c.want)) << dataDir();
        }
    }
}

TEST(DataDir, RelativeTemporaryVariablesCountAsUnset) {
    // The system would take a relative TMP, TEMP or USERPROFILE from the current
    // folder: the next variable, and past them all the Windows folder, is taken instead.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::string windowsData = joinPath(wstr(windows), "Velmora");
    struct Case { const wchar_t *tmp, *temp, *profile; std::string want; };
    const Case cases[] = {
        {L".", L"C:\\t2", L"C:\\users\\me", "C:\\t2\\Velmora"},
        {L"rel\\tmp", L".", L"C:\\users\\me", "C:\\users\\me\\Velmora"},
        {nullptr, L"C:tmp", L"C:\\users\\me\\", "C:\\users\\me\\Velmora"},
        {L"\\tmp", nullptr, L"C:\\users\\me", "C:\\users\\me\\Velmora"},
        {L".", L".", L".", windowsData},
        {L".", nullptr, nullptr, windowsData},
        {L"C:\\t1", L".", L".", "C:\\t1\\Velmora"}, // the first set is usable: the system's answer
    };
    EnvGuard lad(L"LOCALAPPDATA", L".");
    for (const Case& c : cases) {
        EnvGuard tmp(L"TMP", c.tmp), temp(L"TEMP", c.temp), profile(L"USERPROFILE", c.profile);
        EXPECT_TRUE(equalFold(dataDir(), c.want)) << dataDir() << " for " << c.want;
    }
}

TEST(LoadZoom, SavedFactorOrTheDefaultAndTheFileIsLeftAlone) {
    const std::string lad = "C:\\velmora-unit-zoom";
    EnvGuard env(L"LOCALAPPDATA", u16(lad));
    const std::string dir = lad + "\\Velmora", file = dir + "\\zoom.txt";
    makeDirs(dir);
    struct Case { const char* label; std::string content; double want; };
    const Case cases[] = {
        {"one_and_a_half_and_line_end", "1.5\n", 1.5},
        {"just_below_the_limit", "4.999", 4.999},
        {"as_written", "0.333", 0.333},
        {"blank_padded", "\t 2.25 \r\n", 2.25},
        {"empty", "", 0.75},
        {"white_space_only", " \r\n\t ", 0.75},
        {"letters", "abc", 0.75},
        {"not_a_number", "NaN", 0.75},
        {"infinite", "inf", 0.75},
        {"too_large_for_a_double", "1e400", 0.75},
        {"lower_limit", "0.2", 0.75},
        {"upper_limit", "5", 0.75},
        {"negative", "-1.25", 0.75},
        {"megabyte_of_digits", std::string(1 << 20, '1'), 0.75},
        // Read only up to 4 KiB: a larger file is not read at all.
        {"padded_to_the_size_limit", std::string(4093, ' ') + "1.5", 1.5},
        {"padded_past_the_size_limit", std::string(4094, ' ') + "1.5", 0.75},
        {"not_text", std::string("\xff\xfe\x31\x00\x2e\x00\x35\x00\x00\x80", 10), 0.75},
        {"two_numbers", "1.5\n2.5", 0.75},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(file, c.content)) << c.label;
        EXPECT_EQ(loadZoom(), c.want) << c.label;
        EXPECT_EQ(readFile(file), c.content) << c.label;
    }
    deleteFile(file);
    EXPECT_EQ(loadZoom(), 0.75) << "no file";
    EXPECT_FALSE(isFile(file));
    // A folder where the file should be.
    CreateDirectoryW(u16(file), nullptr);
    EXPECT_EQ(loadZoom(), 0.75) << "folder";
    RemoveDirectoryW(u16(file));
}

} // namespace
