// The browser fallback as the installed app reaches it today: which browser is started,
// with which command line, and the default browser when there is none.
#include <gtest/gtest.h>

#include "checks.h"
#include "settings.h"

using namespace drv;

namespace {

const wchar_t* chrome = L"Google\\Chrome\\Application\\chrome.exe";
const wchar_t* edge = L"Microsoft\\Edge\\Application\\msedge.exe";

struct Place {
    const wchar_t* base; // one of the roots below
    const wchar_t* rest;
    bool asDirectory = false;
};

struct FallbackCase {
    const char* label;
    std::vector<Place> present;
    int started; // index into present, or -1 for the default browser
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.label; }

// Roots of the three folders the app looks in; the 64-bit one holds a blank.
const std::map<std::wstring, std::wstring> roots = {
    {L"ProgramFiles", L"C:\\Program Files Test"},
    {L"ProgramFiles(x86)", L"C:\\pf86"},
    {L"LOCALAPPDATA", L"C:\\users\\me\\lad"},
};

const FallbackCase fallbackCases[] = {
    {"chrome_before_edge", {{L"ProgramFiles(x86)", edge}, {L"ProgramFiles", chrome}}, 1},
    {"per_user_chrome_before_edge", {{L"ProgramFiles(x86)", edge}, {L"LOCALAPPDATA", chrome}}, 1},
    {"chrome_64_before_32", {{L"ProgramFiles(x86)", chrome}, {L"ProgramFiles", chrome}}, 1},
    {"edge_32_before_64", {{L"ProgramFiles", edge}, {L"ProgramFiles(x86)", edge}}, 1},
    {"edge_64_before_per_user", {{L"LOCALAPPDATA", edge}, {L"ProgramFiles", edge}}, 1},
    {"per_user_edge", {{L"LOCALAPPDATA", edge}}, 0},
    {"directory_named_like_browser", {{L"ProgramFiles", chrome, true}, {L"ProgramFiles(x86)", edge}}, 1},
    {"no_browser", {}, -1},
};

class Fallback : public testing::TestWithParam<FallbackCase> {};

std::wstring pathOf(const Place& p) { return roots.at(p.base) + L"\\" + p.rest; }

// What every browser of the case and the default browser logged, for a failure to show.
std::string seenBrowsers(const std::vector<Place>& present) {
    std::string out = "default browser log: " + lastLines(defaultBrowserLog());
    for (const Place& p : present)
        out += "; " + narrow(pathOf(p)) + " logged " + std::to_string(fakeBrowserLog(pathOf(p)).size()) + " lines";
    return out;
}

TEST_P(Fallback, StartsTheFirstBrowserFoundInAppMode) {
    const FallbackCase& c = GetParam();
    const std::wstring exe = L"C:\\apps\\Velmora\\Velmora.exe";
    ASSERT_TRUE(copyTo(velmoraExe(), exe));
    writeText(L"C:\\apps\\Velmora\\velmora.dat", "kmr");
    for (const Place& p : c.present) {
        if (p.asDirectory) makeDirs(pathOf(p));
        else ASSERT_TRUE(copyTo(fakeBrowserExe(), pathOf(p)));
    }

    Proc proc = start(exe, {}, roots);
    EXPECT_TRUE(exitsWith(proc, 0));
    const std::string home = homeUrl;
    if (c.started < 0) {
        ASSERT_TRUE(waitFor([] { return !defaultBrowserLog().empty(); }, [&] { return seenBrowsers(c.present); }));
        EXPECT_EQ(defaultBrowserLog(), std::vector<std::string>{home});
        return;
    }
    std::wstring want = pathOf(c.present[c.started]);
    ASSERT_TRUE(waitFor([&] { return !fakeBrowserLog(want).empty(); }, [&] { return seenBrowsers(c.present); }));
    std::wstring quoted = want.find(L' ') != std::wstring::npos ? L"\"" + want + L"\"" : want;
    EXPECT_EQ(fakeBrowserLog(want), std::vector<std::wstring>{quoted + L" --app=" + widen(home)});
    for (size_t i = 0; i < c.present.size(); i++)
        if ((int)i != c.started) {
            EXPECT_FALSE(exists(pathOf(c.present[i]) + L".log")) << narrow(pathOf(c.present[i]));
        }
    EXPECT_TRUE(defaultBrowserLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Fallback, testing::ValuesIn(fallbackCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With the folder variables unset, a browser at the same place relative to the current
// folder must not be started: the home page goes to the default browser instead.
TEST(FallbackUnsetVariables, NeverTriesARelativePath) {
    const std::wstring exe = L"C:\\apps\\Velmora\\Velmora.exe";
    ASSERT_TRUE(copyTo(velmoraExe(), exe));
    writeText(L"C:\\apps\\Velmora\\velmora.dat", "kmr");
    const std::wstring relChrome = std::wstring(L"C:\\cwd\\") + chrome;
    const std::wstring relEdge = std::wstring(L"C:\\cwd\\") + edge;
    ASSERT_TRUE(copyTo(fakeBrowserExe(), relChrome));
    ASSERT_TRUE(copyTo(fakeBrowserExe(), relEdge));

    Proc proc = start(exe, {}, {{L"ProgramFiles", L""}, {L"ProgramFiles(x86)", L""}, {L"LOCALAPPDATA", L""}}, L"C:\\cwd");
    EXPECT_TRUE(exitsWith(proc, 0));
    ASSERT_TRUE(waitFor([] { return !defaultBrowserLog().empty(); },
                        [&] { return seenBrowsers({}) + "; relative Chrome logged " +
                                     std::to_string(fakeBrowserLog(relChrome).size()) + " lines"; }));
    EXPECT_EQ(defaultBrowserLog(), std::vector<std::string>{homeUrl});
    EXPECT_FALSE(exists(relChrome + L".log"));
    EXPECT_FALSE(exists(relEdge + L".log"));
}

} // namespace
