// The command line the uninstaller leaves behind to delete its own executable and
// folder after it has ended.
#include <gtest/gtest.h>

#include "uninstall.h"

namespace {

const std::string sys = "C:\\windows\\system32", cmd = sys + "\\cmd.exe";

// The whole line for these two targets, as the interpreter is to run it.
std::string line(const std::string& exe, const std::string& folder) {
    return "cmd.exe /d /v:off /s /c \"\"" + sys + "\\ping.exe\" 127.0.0.1 -n 3 > nul & del /f /q \"" + exe +
           "\" & rmdir \"" + folder + "\"\"";
}

TEST(Uninstall, SelfDeletionNamesTheFolderFromItsParent) {
    // No text of the path stands in the line but the last element, so no variable or
    // dynamic name (%CD%, %ERRORLEVEL%) in a parent can redirect del.
    struct Case { std::string dir, workDir, exe, folder; };
    const Case cases[] = {
        {"C:\\Apps\\Velmora", "C:\\Apps", "Velmora\\Velmora.exe", "Velmora"},
        {"C:\\t\\%ERRORLEVEL%\\Velmora", "C:\\t\\%ERRORLEVEL%", "Velmora\\Velmora.exe", "Velmora"},
        {"C:\\t\\!x!\\%PATH%\\VELMORA", "C:\\t\\!x!\\%PATH%", "VELMORA\\Velmora.exe", "VELMORA"},
        {"C:\\Program Files Mine\\A & B (x)\\Velmora", "C:\\Program Files Mine\\A & B (x)", "Velmora\\Velmora.exe",
         "Velmora"},
        {"C:\\Users\\ئارام\\Velmora", "C:\\Users\\ئارام", "Velmora\\Velmora.exe", "Velmora"},
        {"C:\\Velmora", "C:\\", "Velmora\\Velmora.exe", "Velmora"},
        {"C:/Apps//Velmora/", "C:\\Apps", "Velmora\\Velmora.exe", "Velmora"},
        {"C:\\Apps\\other name^", "C:\\Apps", "other name^\\Velmora.exe", "other name^"},
        // The interpreter cannot start in a share: whole paths, from the system folder.
        {"\\\\server\\share\\Velmora", sys, "\\\\server\\share\\Velmora\\Velmora.exe", "\\\\server\\share\\Velmora"},
    };
    for (const Case& c : cases) {
        SelfDelete s = selfDeleteCommand(sys, c.dir);
        EXPECT_EQ(s.program, cmd) << c.dir;
        EXPECT_EQ(s.workDir, c.workDir) << c.dir;
        EXPECT_EQ(s.commandLine, line(c.exe, c.folder)) << c.dir;
    }
}

TEST(Uninstall, SelfDeletionLeavesWhatItCannotNameSafely) {
    // A copy put by hand in a folder whose own name would expand, or on a share whose
    // path would: the files stay rather than risk deleting others.
    for (const char* dir : {"C:\\Apps\\50%", "C:\\Apps\\hi!", "\\\\server\\%USERNAME%\\Velmora",
                            "\\\\srv\\a!b!\\Velmora", "Velmora", ""}) {
        SelfDelete s = selfDeleteCommand(sys, dir);
        EXPECT_EQ(s.program, "") << dir;
        EXPECT_EQ(s.commandLine, "") << dir;
    }
    // No system folder known: nothing to start but by a search of the current folder.
    EXPECT_EQ(selfDeleteCommand("", "C:\\Apps\\Velmora").program, "");
}

} // namespace
