// Windows paths, folder chains and the installation's folder rules: the windows-free
// path helpers, as tables of cases.
#include <gtest/gtest.h>

#include <map>

#include "paths.h"

namespace {

// joinPath is expected to clean its result as well as put in the separator, so callers may pass
// raw pieces. C:/Users//a/./b/../c with d gives C:\Users\a\c\d: slashes turn to backslashes, the
// doubled one collapses, the dot goes, and b is taken back by the two dots after it. A second part
// of nothing adds no trailing separator, as D:\Apps shows.
TEST(Paths, JoinAndClean) {
    struct Case { const char* a; const char* b; const char* joined; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local", "Programs", "C:\\Users\\a\\AppData\\Local\\Programs"},
        {"C:\\Users\\a\\", "Velmora", "C:\\Users\\a\\Velmora"},
        {"C:/Users//a/./b/../c", "d", "C:\\Users\\a\\c\\d"},
        {"C:\\", "Velmora", "C:\\Velmora"},
        {"C:\\..\\..", "x", "C:\\x"},
        {"\\\\server\\share", "Velmora", "\\\\server\\share\\Velmora"},
        {"", "AppData\\Local", "AppData\\Local"},
        {"a\\..\\..", "b", "..\\b"},
        {"D:\\Apps", "", "D:\\Apps"},
        {"C:\\Program Files", "Google\\Chrome\\Application\\chrome.exe",
         "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Paths, CleanStopsAtRootsAndKeepsItsResult) {
    // Each result cleans to itself again.
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\srv\\share\\..\\..\\evil\\s", "\\\\srv\\share\\evil\\s"},
        {"//srv/share/a/../../..", "\\\\srv\\share"},
        {"\\\\srv\\share\\.\\.", "\\\\srv\\share"},
        {"\\\\srv", "\\\\srv"},
        {"\\\\?\\C:\\..\\x", "\\\\?\\C:\\x"},
        {"\\\\.\\pipe\\..\\x", "\\\\.\\pipe\\x"},
        {"C:\\..\\..\\x", "C:\\x"},
        {"C:..\\x", "C:x"},
        {"\\..\\x", "\\x"},
        {"a\\..\\C:\\x", ".\\C:\\x"},       // relative stays relative
        {".\\A:.\\A:/.", ".\\A:.\\A:"},
        {"x\\C:", "x\\C:"},
        {"C:\\a\\D:\\b", "C:\\a\\D:\\b"},   // a drive only at the start
        {"a\\..\\..\\b", "..\\b"},
        {"a\\..", ""},
        {"", ""},
    };
    for (auto& [path, clean] : cases) {
        EXPECT_EQ(cleanPath(path), clean) << path;
        // The second pass catches a result that cleaning would change again. Without this, the
        // spelling of a folder would depend on how many helpers had cleaned it, and comparisons
        // between them could fail.
        EXPECT_EQ(cleanPath(clean), clean) << path;
    }
}

TEST(Paths, BaseAndDirectoryNames) {
    struct Case { const char* path; const char* base; const char* dir; };
    const Case cases[] = {
        {"C:\\apps\\Velmora.exe", "Velmora.exe", "C:\\apps"},
        {"C:\\Velmora.exe", "Velmora.exe", "C:\\"},
        {"D:\\Apps\\Velmora\\", "Velmora", "D:\\Apps"},
        {"C:Velmora.exe", "Velmora.exe", "C:"},
        {"Velmora.exe", "Velmora.exe", ""},
        {"\\\\srv\\share\\v.exe", "v.exe", "\\\\srv\\share"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
        EXPECT_EQ(dirName(c.path), c.dir) << c.path;
    }
}

// A path counts as absolute when it starts with a drive letter, a colon and a separator of either
// kind, or with two separators. C:Apps depends on the current folder of drive C and \Apps on the
// current drive, so both are relative here even though they name part of a root. A digit is no
// drive letter, hence 1:\x is refused.
TEST(Paths, AbsoluteAsWindowsPathsGo) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Apps", true}, {"c:/Apps", true}, {"C:\\", true}, {"\\\\server\\share", true},
        {"//server/share", true}, {"\\\\?\\C:\\x", true},
        {"C:", false}, {"C:Apps", false}, {"\\Apps", false}, {"Apps", false}, {"", false},
        {"1:\\x", false},
    };
    for (auto& [path, absolute] : cases) EXPECT_EQ(isAbsolutePath(path), absolute) << path;
}

// The expected steps are to trim the ends, refuse what is not absolute, clean, and add Velmora
// unless the last element already is that name in some letter case. For example, "  D:\Apps \t"
// trims to D:\Apps and gives D:\Apps\Velmora. Trimming comes first, so "  C:" is refused for being
// relative and not for its blanks. The name has to match as a whole: Velmora.old gets a Velmora
// folder below it.
TEST(InstallFolder, TypedTextGivesTheFolderOrNothing) {
    struct Case { std::string typed; std::optional<std::string> folder; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"  D:\\Apps \t", "D:\\Apps\\Velmora"},                 // trimmed before anything else
        {"\xC2\xA0" "D:\\Apps" "\xE3\x80\x80", "D:\\Apps\\Velmora"}, // Unicode blanks too
        {"D:\\Apps\\VELMORA", "D:\\Apps\\VELMORA"},             // any letter case, unchanged
        // Cleaned: the worker, the uninstall entry and the length rule see one spelling.
        {"D:\\Apps\\Velmora\\", "D:\\Apps\\Velmora"},
        {"D:\\Apps\\velmora//", "D:\\Apps\\velmora"},
        {"C:/Apps//x/../Velmora/", "C:\\Apps\\Velmora"},
        {"D:\\Apps\\Velmora.old", "D:\\Apps\\Velmora.old\\Velmora"},
        {"D:\\Velmora\\Apps", "D:\\Velmora\\Apps\\Velmora"},    // only the last element counts
        {"D:/Apps/", "D:\\Apps\\Velmora"},                      // joining cleans the path
        {"C:\\", "C:\\Velmora"},
        {"C:/", "C:\\Velmora"},
        {"\\\\server\\share", "\\\\server\\share\\Velmora"},
        {"\\\\server\\share\\Velmora", "\\\\server\\share\\Velmora"},
        {"C:\\My Apps\\کوردی", "C:\\My Apps\\کوردی\\Velmora"},  // blanks inside and other scripts stay
        {"C:\\Apps\\ВЕЛМОРА", "C:\\Apps\\ВЕЛМОРА\\Velmora"},
        {"C:\\a<b|c", "C:\\a<b|c\\Velmora"},                    // left for the system to refuse
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t\r\n", std::nullopt},
        {"C:", std::nullopt},
        {"C:Apps", std::nullopt},
        {"\\Apps", std::nullopt},
        {"/Apps", std::nullopt},
        {"Apps", std::nullopt},
        {"Apps\\Velmora", std::nullopt},
        {"AppData\\Local\\Programs\\Velmora", std::nullopt},
        {"  C:", std::nullopt},
        {"1:\\Apps", std::nullopt},
    };
    // Comparing optionals keeps a refusal apart from an empty folder, since nullopt equals only
    // nullopt. The brackets make blanks at the ends of the typed text visible in a failure
    // message.
    for (const Case& c : cases) EXPECT_EQ(installFolder(c.typed), c.folder) << "[" << c.typed << "]";
}

TEST(InstallFolder, RefusesWhatTheSystemCouldNotRemoveAgain) {
    // Longest allowed: the folder, "\Velmora.exe.new" with the longest unique suffix (32
    // units) and a NUL in 260 UTF-16 units, so 211 for the folder.
    auto repeat = [](const std::string& unit, int n) {
        // The string constructor that takes a count repeats a single byte, but some units here are
        // several bytes of UTF-8, such as the emoji, so whole strings are appended.
        std::string s;
        for (int i = 0; i < n; i++) s += unit;
        return s;
    };
    const std::string fits = "C:\\" + repeat("a", 200) + "\\Velmora", tooLong = "C:\\" + repeat("a", 201) + "\\Velmora";
    struct Case { std::string typed; bool accepted; };
    // Windows reserves the device names in every folder and with any extension, and drops a dot or
    // blank at the end of an element, so each element has to be checked and not just the last. The
    // accepted rows guard against matching too much: CONSOLE, COM10 and LPT only resemble device
    // names. Length counts UTF-16 units: 101 emoji make 3 + 202 + 8 = 213 and are refused, 100
    // make exactly 211. The check runs on the cleaned path, so C:\x\..\Apps passes.
    const Case cases[] = {
        {"C:\\CON", false}, {"C:\\con\\Velmora", false}, {"C:\\Apps\\nul.txt", false}, {"C:\\AUX\\x", false},
        {"C:\\Prn", false}, {"C:\\a\\COM1", false}, {"C:\\lpt9.log", false}, {"C:\\COM0", false},
        {"C:\\LPT¹", false}, {"C:\\com³.x", false}, {"C:\\CONIN$", false}, {"C:\\NUL .txt", false},
        {"\\\\server\\share\\CON", false},
        {"C:\\Apps.", false}, {"C:\\Apps \\", false}, {"C:\\a.\\b", false}, {"C:\\Apps\\Velmora.", false},
        {"\\\\?\\C:\\Apps", false}, {"\\\\.\\C:\\Apps", false}, {"//?/C:/Apps", false}, {"\\\\?", false},
        {tooLong, false},
        {"C:\\" + repeat("😀", 101) + "\\Velmora", false}, // two units each
        {"C:\\" + repeat("a", 200) + "\\.\\Velmora\\\\", true}, // measured cleaned
        {fits, true},
        {"C:\\" + repeat("😀", 100) + "\\Velmora", true},
        {"C:\\" + repeat("ڤ", 200) + "\\Velmora", true},   // one unit, two bytes each
        {"C:\\CONSOLE", true}, {"C:\\a.b", true}, {"C:\\COM10", true}, {"C:\\LPT", true}, {"C:\\NULL", true},
        {"C:\\.config", true}, {"C:\\com1x", true}, {"\\\\server\\share", true}, {"C:\\x\\..\\Apps", true},
    };
    // Only acceptance is compared here; the spelling of the accepted folder is covered by the
    // table of typed texts above.
    for (const Case& c : cases) EXPECT_EQ(installFolder(c.typed).has_value(), c.accepted) << "[" << c.typed << "]";
}

// Overlap means the same folder or one inside the other, compared without regard to letter case or
// separators. It goes element by element: C:\t\Velmora2 starts with the text of C:\t\Velmora but
// is a sibling, which a plain prefix comparison would get wrong. This check sees only the
// spelling; links and short names are the matter of chainsOverlap below.
TEST(InstallFolder, OverlapWithTheDataFolder) {
    struct Case { const char* a; const char* b; bool overlap; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local\\Velmora", "C:\\Users\\a\\AppData\\Local\\Velmora", true},
        {"c:/users/A/appdata/local/velmora/", "C:\\Users\\a\\AppData\\Local\\Velmora", true},
        {"C:\\Users\\a\\AppData\\Local\\Velmora\\x\\Velmora", "C:\\Users\\a\\AppData\\Local\\Velmora", true},
        {"C:\\t\\Velmora", "C:\\t\\Velmora\\sub\\..", true},
        {"C:\\Velmora", "C:\\Velmora\\Cache\\Velmora", true},
        {"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora", "C:\\Users\\a\\AppData\\Local\\Velmora", false},
        {"C:\\t\\Velmora2", "C:\\t\\Velmora", false},
        {"D:\\t\\Velmora", "C:\\t\\Velmora", false},
        {"\\\\srv\\t\\Velmora", "\\srv\\t\\Velmora", false},
        {"C:\\t\\Velmora", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathsOverlap(c.a, c.b), c.overlap) << c.a << " | " << c.b;
        // The relation has to hold both ways round, since either folder may be the one that holds
        // the other.
        EXPECT_EQ(pathsOverlap(c.b, c.a), c.overlap) << c.b << " | " << c.a;
    }
}

// The form is a dot, the first number, a dash and the second number, in plain decimal without
// padding. isAsideName and isLeftoverName look for this form at the end of a name, so a change
// here must be made there too, or an upgrade's own files would no longer be recognised. The
// longest is 1 + 10 + 1 + 20 = 32 characters, the figure used in the folder length limit.
TEST(InstallFolder, UniqueSuffix) {
    EXPECT_EQ(uniqueSuffixOf(0, 0), ".0-0");
    EXPECT_EQ(uniqueSuffixOf(1234, 5678901234567), ".1234-5678901234567");
    // The longest, which the folder rule makes room for.
    EXPECT_EQ(uniqueSuffixOf(UINT32_MAX, UINT64_MAX), ".4294967295-18446744073709551615");
}

TEST(FolderChain, FromTheRootDown) {
    using Chain = std::vector<std::string>;
    const std::pair<const char*, Chain> cases[] = {
        {"C:\\a\\b", {"C:\\", "C:\\a", "C:\\a\\b"}},
        {"c:/a//b/./c/..\\", {"c:\\", "c:\\a", "c:\\a\\b"}},
        {"C:\\", {"C:\\"}},
        {"\\\\srv\\share\\a", {"\\\\srv\\share", "\\\\srv\\share\\a"}},
        {"\\\\srv\\share", {"\\\\srv\\share"}},
        {"\\\\srv", {"\\\\srv"}},
        {"C:\\ئارام\\Velmora", {"C:\\", "C:\\ئارام", "C:\\ئارام\\Velmora"}},
        {"a\\b", {}},
        {"\\a", {}},
        {"C:a", {}},
        {"", {}},
    };
    for (const auto& [path, chain] : cases) EXPECT_EQ(folderChain(path), chain) << path;
}

// One file by identity: the whole 128-bit id on the same volume; an unknown id (all
// zeros) is never the same as anything, itself included.
TEST(FileIdentity, TheWholeIdOnTheSameVolumeWhenKnown) {
    // A key is written as volume, high half, low half. The rows {7, 1, 42} and {8, 1, 42}
    // therefore differ in the volume alone, and file ids are unique only within one volume.
    struct Case { const char* what; FileKey a, b; bool same; };
    // One zero half does not make an id unknown: {7, 0, 42} still matches itself, because only
    // both halves together being zero mean that.
    const Case cases[] = {
        {"the same id twice", {0x1122334455667788, 0x0000000000000001, 0x0000000000000002},
         {0x1122334455667788, 0x0000000000000001, 0x0000000000000002}, true},
        {"an index of before, high half zero", {7, 0, 42}, {7, 0, 42}, true},
        {"ids that differ only in the high half", {7, 1, 42}, {7, 2, 42}, false},
        {"ids that differ only in the low half", {7, 1, 42}, {7, 1, 43}, false},
        {"the same id on another volume", {7, 1, 42}, {8, 1, 42}, false},
        {"all-zero ids", {7, 0, 0}, {7, 0, 0}, false},
        {"all-zero ids on no volume", {0, 0, 0}, {0, 0, 0}, false},
        {"an all-zero id and a known one", {7, 0, 0}, {7, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameFileKey(c.a, c.b), c.same) << c.what;
        EXPECT_EQ(sameFileKey(c.b, c.a), c.same) << c.what << ", the other way round";
    }
}

// Folders as a file system shows them: every spelling of an existing folder with its
// identity. Spellings that share one stand for a junction, a link or a short name.
using Disk = std::map<std::string, FileKey>;

// Gives one entry for each folder of the chain, in the same order, with nullopt where the folder
// does not exist. The lookup is by exact spelling, letter case included, so a folder counts as
// existing only if the disk lists it just as folderChain spells it.
std::vector<std::optional<FileKey>> keysOn(const Disk& disk, const std::vector<std::string>& chain) {
    std::vector<std::optional<FileKey>> keys;
    for (const std::string& folder : chain) {
        auto found = disk.find(folder);
        // The found key is wrapped in an optional because nullopt and a bare FileKey have no
        // common type for the conditional.
        keys.push_back(found == disk.end() ? std::nullopt : std::optional<FileKey>(found->second));
    }
    return keys;
}

// Where spellings differ, identity decides for the folders that exist and names decide for what
// lies below them. For Local Settings\Velmora against AppData\Local\Velmora with neither made yet,
// the nearest existing folders share the key {7, 0, 5} and the rest is Velmora on both sides, so
// they overlap.
TEST(ChainsOverlap, ByIdentityOfTheNearestExistingFolders) {
    const std::string local = "C:\\Users\\me\\AppData\\Local", settings = "C:\\Users\\me\\Local Settings";
    // Local Settings is a junction to AppData\Local; PROGRA~1 the short name of Program
    // Files; C:\link a link to C:\apps.
    const Disk base = {
        {"C:\\", {7, 0, 1}},
        {"C:\\Users", {7, 0, 2}},
        {"C:\\Users\\me", {7, 0, 3}},
        {"C:\\Users\\me\\AppData", {7, 0, 4}},
        {local, {7, 0, 5}},
        {settings, {7, 0, 5}},
        {"C:\\Program Files", {7, 0, 6}},
        {"C:\\PROGRA~1", {7, 0, 6}},
        {"C:\\apps", {7, 0, 8}},
        {"C:\\link", {7, 0, 8}},
    };
    Disk withData = base; // the data folder made, seen through both spellings
    // Both spellings must get the same key. Leaving one out would describe a disk on which the
    // folder exists through one path and not through the other.
    withData[local + "\\Velmora"] = withData[settings + "\\Velmora"] = {7, 0, 9};
    Disk withApps = base;
    withApps["C:\\apps\\Velmora"] = withApps["C:\\link\\Velmora"] = {7, 0, 10};
    Disk otherVolume = base;
    otherVolume["C:\\apps"] = {8, 0, 5}; // the junction's index, on another volume
    // The disk is held by reference, so the disks have to outlive the table, which they do as
    // locals declared before it.
    struct Case { const char* label; std::string a, b; const Disk& disk; bool overlap; };
    // Looking at the nearest existing folders alone is not enough. In link_to_the_parent they
    // match at {7, 0, 8}, but in names_differ one side stops at C:\link while the other goes on to
    // C:\apps\Velmora; the shared parent is found a step higher, and then Velmora2 and Velmora
    // differ. The sibling rows matter most for use: a shared parent by itself must not count, or
    // the default folder would clash with the data folder.
    const Case cases[] = {
        {"same_folder_both_existing", settings + "\\Velmora", local + "\\Velmora", withData, true},
        {"same_folder_neither_existing", settings + "\\Velmora", local + "\\Velmora", base, true},
        {"inside_through_the_junction", settings + "\\Velmora\\x\\Velmora", local + "\\Velmora", withData, true},
        {"inside_neither_existing", settings + "\\Velmora\\x\\Velmora", local + "\\Velmora", base, true},
        {"holds_through_the_junction", settings, local + "\\Velmora", base, true},
        {"names_below_fold_case", settings + "\\VELMORA", local + "\\velmora", base, true},
        {"short_name", "C:\\PROGRA~1\\Velmora", "C:\\Program Files\\Velmora", base, true},
        {"link_to_the_parent", "C:\\link\\Velmora", "C:\\apps\\Velmora", base, true},
        {"link_to_the_parent_both_existing", "C:\\link\\Velmora", "C:\\apps\\Velmora", withApps, true},
        {"data_inside_through_the_link", "C:\\link\\Velmora", "C:\\apps\\Velmora\\Velmora", withApps, true},
        // The default installation folder and the data folder share a parent.
        {"siblings_below_one_folder", local + "\\Programs\\Velmora", local + "\\Velmora", withData, false},
        {"siblings_through_the_junction", local + "\\Programs\\Velmora", settings + "\\Velmora", withData, false},
        {"siblings_neither_existing", settings + "\\Programs\\Velmora", local + "\\Velmora", base, false},
        {"names_differ", "C:\\link\\Velmora2", "C:\\apps\\Velmora", withApps, false},
        {"another_volume", "C:\\apps\\Velmora", settings + "\\Velmora", otherVolume, false},
        {"nothing_exists", "D:\\a\\Velmora", "E:\\a\\Velmora", base, false},
        {"relative", "Velmora", local + "\\Velmora", base, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The chains and their keys are parallel lists, so each list of keys has to be made from
        // the very chain it is passed with.
        auto ca = folderChain(c.a), cb = folderChain(c.b);
        EXPECT_EQ(chainsOverlap(ca, keysOn(c.disk, ca), cb, keysOn(c.disk, cb)), c.overlap) << c.a << " | " << c.b;
        EXPECT_EQ(chainsOverlap(cb, keysOn(c.disk, cb), ca, keysOn(c.disk, ca)), c.overlap) << c.b << " | " << c.a;
    }
}

// This is the naming step by itself: a last element that is Velmora in some letter case stays as
// typed, and otherwise the name is added below.
TEST(InstallFolder, ProductFolderRuleWithoutTrimming) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\", "C:\\Velmora"},
        {"C:\\Users\\a\\Documents\\VELMORA", "C:\\Users\\a\\Documents\\VELMORA"},
        {"C:\\Users\\a\\Desktop", "C:\\Users\\a\\Desktop\\Velmora"},
        {"C:\\Program Files", "C:\\Program Files\\Velmora"},
    };
    for (auto& [path, folder] : cases) EXPECT_EQ(productFolder(path), folder) << path;
}

// Only what an upgrade itself renamed aside is ever deleted as a leftover: a file the
// user kept under a similar name is not.
TEST(InstallFolder, AsideNames) {
    // After the fixed name, compared without regard to letter case, there must be digits, one dash
    // and digits, and then the end. A match leads to deletion, so the form is strict: .12-34.bak
    // or a blank at the end is enough to spare the file. The size of the numbers is not checked,
    // as the row with 20 digits before the dash shows.
    const std::pair<const char*, bool> cases[] = {
        {"Velmora.exe.old.1234-5678901234", true},
        {"VELMORA.EXE.OLD.1-2", true},
        {"velmora.exe.old.0-0", true},
        {"Velmora.exe.old.18446744073709551615-4294967295", true},
        {"Velmora.exe.old", false},
        {"Velmora.exe.old.", false},
        {"Velmora.exe.old.12", false},
        {"Velmora.exe.old.12-", false},
        {"Velmora.exe.old.-12", false},
        {"Velmora.exe.old.12-34.bak", false},
        {"Velmora.exe.old.12-34 ", false},
        {"Velmora.exe.old.1a-2", false},
        {"Velmora.exe.old.12--34", false},
        {"Velmora.exe.old-12-34", false},
        {"Velmora.exe.new.12-34", false},
        {"Velmora.exe", false},
        {"x Velmora.exe.old.12-34", false},
        {"", false},
    };
    for (auto& [name, aside] : cases) EXPECT_EQ(isAsideName(name), aside) << name;
}

// What an interrupted install can leave in the folder is removed by the next one; the
// user's files of similar names never are.
TEST(InstallFolder, LeftoverNames) {
    // Velmora.exe.new counts with or without a numbered suffix, but velmora.dat and Velmora.ico
    // count only with one, so the plain names are left alone. Names set aside as .old with numbers
    // count here as well. The suffix by itself proves nothing: zoom.txt.1-2 is not a leftover.
    const std::pair<const char*, bool> cases[] = {
        {"Velmora.exe.new", true},
        {"velmora.EXE.NEW", true},
        {"Velmora.exe.new.12-34", true},
        {"velmora.dat.1-2", true},
        {"VELMORA.DAT.99-0", true},
        {"Velmora.ico.3-4", true},
        {"Velmora.exe.old.5-6", true},
        {"Velmora.exe", false},
        {"velmora.dat", false},
        {"Velmora.ico", false},
        {"Velmora.exe.new.", false},
        {"Velmora.exe.new.12", false},
        {"Velmora.exe.new.bak", false},
        {"Velmora.exe.new 2", false},
        {"velmora.dat.bak", false},
        {"velmora.dat.12-34.txt", false},
        {"Velmora.ico.old", false},
        {"notes.txt", false},
        {"zoom.txt.1-2", false},
        {"", false},
    };
    for (auto& [name, leftover] : cases) EXPECT_EQ(isLeftoverName(name), leftover) << name;
}

// The local folder wins when both are given, as the first row with its two different users shows.
// The profile is used only when the local folder is empty, and then AppData\Local is added:
// C:\Users\a gives C:\Users\a\AppData\Local\Programs\Velmora.
TEST(InstallFolder, DefaultFromTheEnvironment) {
    struct Case { const char* local; const char* profile; const char* dir; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local", "C:\\Users\\b", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"C:\\Users\\a\\AppData\\Local\\", "", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"C:/Users/a/AppData/Local", "", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "C:\\Users\\a", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "C:\\Users\\a\\", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "", "AppData\\Local\\Programs\\Velmora"},  // relative: the wizard refuses it
        {"D:\\Локальные", "", "D:\\Локальные\\Programs\\Velmora"},
    };
    for (const Case& c : cases) EXPECT_EQ(defaultDirFrom(c.local, c.profile), c.dir) << c.local << "|" << c.profile;
    // With neither value set the default is a relative path, and installFolder must turn it down,
    // or the install would land below whatever folder happens to be current.
    EXPECT_FALSE(installFolder(defaultDirFrom("", "")));
}

// The runtime tells what it is compatible with by the version folder it was found in.
TEST(RuntimeVersion, TheVersionFolderAboveTheLibrary) {
    // The version is read from the folder directly above EBWebView\x64 and the library, so its
    // place is counted from the end of the path and the depth before it does not matter.
    struct Case { const char* path; const char* version; };
    // A version is runs of digits with single dots between them. One run is enough, so 9 passes,
    // while 120., .120 and 1..2 each have an empty run and give no version.
    const Case cases[] = {
        {"C:\\lad\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         "120.0.2210.91"},
        {"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\9\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
         "9"},
        {"\\\\server\\share\\131.0.1.2\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", "131.0.1.2"},
        // A folder the updater names otherwise, and names that are not versions.
        {"C:\\runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"C:\\a\\1abc\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"C:\\a\\120.\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"C:\\a\\.120\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"C:\\a\\1..2\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"C:\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", ""},
        {"EmbeddedBrowserWebView.dll", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(runtimeVersionOf(c.path), c.version) << c.path;
}

} // namespace
