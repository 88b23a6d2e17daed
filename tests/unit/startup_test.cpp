// Role choice and the start-up state, in process.
#include <gtest/gtest.h>

#include <windows.h>

#include "fallback.h"
#include "lang.h"
#include "startup.h"

namespace {

TEST(ChooseRole, NameMarkerAndArgumentsDecide) {
    using V = std::vector<std::string>;
    struct Case { bool marker; const char* exe; V args; Role role; };
    const Case cases[] = {
        {true, "C:\\a\\Velmora.exe", {}, Role::app},
        {true, "C:\\a\\VELMORA.exe", {}, Role::app},
        {true, "C:\\a\\velmora.EXE", {"--uninstall"}, Role::uninstaller},
        {true, "C:\\a\\Velmora.exe", {"a", "--uninstall", "b"}, Role::uninstaller},
        {true, "C:\\a\\Velmora.exe", {"--UNINSTALL"}, Role::app},
        {true, "C:\\a\\Velmora.exe", {"--uninstall "}, Role::app},
        {true, "C:\\a\\Velmora.exe", {"/uninstall"}, Role::app},
        {true, "C:\\a\\Velmora (1).exe", {}, Role::installer},
        {true, "C:\\a\\Velmora.exe.exe", {}, Role::installer},
        {true, "", {}, Role::installer},
        {false, "C:\\a\\Velmora.exe", {"--uninstall"}, Role::installer},
        {false, "C:\\a\\Setup.exe", {}, Role::installer},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseRole(c.marker, c.exe, c.args), c.role) << c.exe;
}

TEST(StartUp, SoraniIsInForce) {
    startUp();
    EXPECT_EQ(curLang.Code, "ckb");
    EXPECT_TRUE(curLang.RTL);
    EXPECT_EQ(curLang.Title, findLang("ckb")->Title);
}

// A DLL in the executable's folder (a download folder) is found by a by-name load
// until start-up has narrowed the search to the system folder.
TEST(StartUp, DllBesideTheExecutableIsNotLoadedAfterStartUp) {
    HMODULE before = LoadLibraryW(L"planted.dll");
    ASSERT_TRUE(before) << "the planted DLL must be loadable without the restriction";
    FreeLibrary(before);
    restrictDllSearch();
    EXPECT_FALSE(LoadLibraryW(L"planted.dll"));
    EXPECT_TRUE(LoadLibraryW(L"shell32.dll"));
}

TEST(BrowserCandidates, FixedOrderAndEmptyOrRelativeVariablesSkipped) {
    const std::string chrome = "\\Google\\Chrome\\Application\\chrome.exe";
    const std::string edge = "\\Microsoft\\Edge\\Application\\msedge.exe";
    EXPECT_EQ(browserCandidates("C:\\PF", "C:\\PF86", "C:\\L"),
              (std::vector<std::string>{"C:\\PF" + chrome, "C:\\PF86" + chrome, "C:\\L" + chrome,
                                        "C:\\PF86" + edge, "C:\\PF" + edge, "C:\\L" + edge}));
    EXPECT_EQ(browserCandidates("", "C:\\PF86\\", ""),
              (std::vector<std::string>{"C:\\PF86" + chrome, "C:\\PF86" + edge}));
    EXPECT_TRUE(browserCandidates("", "", "").empty());
    // Relative folders would be looked for wherever the app happens to start.
    EXPECT_EQ(browserCandidates(".", "Program Files", "C:\\L"), (std::vector<std::string>{"C:\\L" + chrome, "C:\\L" + edge}));
}

} // namespace
