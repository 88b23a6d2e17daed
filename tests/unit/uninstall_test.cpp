// The command line the uninstaller leaves behind to delete its own executable and
// folder after it has ended.
#include <gtest/gtest.h>

#include "uninstall.h"

namespace {

TEST(Uninstall, SelfDeletionCommandLine) {
    struct Case { const char* comSpec; const char* dir; const char* program; const char* line; };
    const Case cases[] = {
        {"C:\\windows\\system32\\cmd.exe", "C:\\Apps\\Velmora", "C:\\windows\\system32\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"C:\\Apps\\Velmora\\Velmora.exe\" & rmdir "
         "\"C:\\Apps\\Velmora\""},
        {"", "C:\\Apps\\Velmora", "C:\\Windows\\System32\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"C:\\Apps\\Velmora\\Velmora.exe\" & rmdir "
         "\"C:\\Apps\\Velmora\""},
        {"D:\\Tools\\cmd.exe", "C:\\Program Files Mine\\A & B\\Velmora", "D:\\Tools\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"C:\\Program Files Mine\\A & B\\Velmora\\Velmora.exe\" "
         "& rmdir \"C:\\Program Files Mine\\A & B\\Velmora\""},
        {"C:\\windows\\system32\\cmd.exe", "C:\\Users\\ئارام\\ڤێلمۆرا\\Velmora", "C:\\windows\\system32\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"C:\\Users\\ئارام\\ڤێلمۆرا\\Velmora\\Velmora.exe\" & "
         "rmdir \"C:\\Users\\ئارام\\ڤێلمۆرا\\Velmora\""},
        // The folder goes into the command exactly as received; only the executable's
        // path is joined.
        {"C:\\windows\\system32\\cmd.exe", "D:\\", "C:\\windows\\system32\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"D:\\Velmora.exe\" & rmdir \"D:\\\""},
        {"C:\\windows\\system32\\cmd.exe", "\\\\server\\share\\VELMORA", "C:\\windows\\system32\\cmd.exe",
         "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"\\\\server\\share\\VELMORA\\Velmora.exe\" & rmdir "
         "\"\\\\server\\share\\VELMORA\""},
    };
    for (const Case& c : cases) {
        SelfDelete s = selfDeleteCommand(c.comSpec, c.dir);
        EXPECT_EQ(s.program, c.program) << c.dir;
        EXPECT_EQ(s.commandLine, c.line) << c.dir;
        EXPECT_TRUE(s.unset.empty()) << c.dir;
    }
}

TEST(Uninstall, SelfDeletionKeepsVariablesNamedInThePathAway) {
    // Written into the line, %OS% would become Windows_NT and name another folder; a
    // variable the interpreter does not have is left as written.
    using Names = std::vector<std::string>;
    struct Case { const char* dir; Names unset; };
    const Case cases[] = {
        {"C:\\t\\%OS%\\Velmora", {"OS"}},
        {"C:\\100%\\Velmora", {}},
        {"C:\\%%\\Velmora", {}},
        {"C:\\%a%b%\\%PATH%\\Velmora", {"a", "b", "\\", "PATH"}},
        {"C:\\x%%USERNAME%%\\Velmora", {"USERNAME"}},
    };
    for (const Case& c : cases) {
        SelfDelete s = selfDeleteCommand("C:\\windows\\system32\\cmd.exe", c.dir);
        EXPECT_EQ(s.commandLine, std::string("cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"") + c.dir +
                                     "\\Velmora.exe\" & rmdir \"" + c.dir + "\"");
        EXPECT_EQ(s.unset, c.unset) << c.dir;
    }
}

} // namespace
