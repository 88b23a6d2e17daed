// Quoting a command-line argument so that Windows reads it back unchanged, and reading a
// command line into its arguments as Windows does, as tables of cases.
#include <gtest/gtest.h>

#include "cmdline.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

TEST(QuoteArg, ReadsBackExactlyUnderWindowsRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"--app=https://velmora.example/home", "--app=https://velmora.example/home"},
        {"C:\\Program Files\\x.exe", "\"C:\\Program Files\\x.exe\""},
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir with blank\\", "\"C:\\dir with blank\\\\\""},
        {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
        {"C:\\plain\\path", "C:\\plain\\path"},
    };
    for (auto& [in, want] : cases) EXPECT_EQ(quoteArg(in), want) << in;
}

// Where the system's splitter is at hand (under Wine, on Windows), each line is split by it
// too and must give the same arguments: the table states the rules, the system confirms them.
TEST(SplitCommandLine, ArgumentsAsWindowsReadsThem) {
    const std::pair<const char16_t*, std::vector<std::u16string>> cases[] = {
        {u"", {}},
        {u"velmora.exe", {}},
        {u"velmora.exe --uninstall", {u"--uninstall"}},
        {u"\"C:\\Program Files\\Velmora\\Velmora.exe\" --uninstall --silent", {u"--uninstall", u"--silent"}},
        // The program name quoted ends at its closing quote, even with no blank after it.
        {u"\"C:\\a b\\v.exe\"--silent x", {u"--silent", u"x"}},
        {u"\"C:\\no closing quote --silent", {}},
        // Backslashes in the program name are never escapes.
        {u"C:\\v\\\"x.exe a", {u"a"}},
        {u"v.exe \t a\t\tb  ", {u"a", u"b"}},
        {u"v.exe --dir=\"D:\\Apps\\Velmora\"", {u"--dir=D:\\Apps\\Velmora"}},
        {u"v.exe \"/D=C:\\Program Files\\V\" /S", {u"/D=C:\\Program Files\\V", u"/S"}},
        {u"v.exe \"\" x", {u"", u"x"}},
        {u"v.exe a\\\\b \\\\\\\\", {u"a\\\\b", u"\\\\\\\\"}},
        {u"v.exe \"a\\\\\" b", {u"a\\", u"b"}},
        {u"v.exe a\\\"b \"c\\\"d e\"", {u"a\"b", u"c\"d e"}},
        {u"v.exe a\\\\\\\"b", {u"a\\\"b"}},
        // Two quotes inside quotes: one literal quote, and the quoting ends there.
        {u"v.exe \"a\"\"b c\"", {u"a\"b", u"c"}},
        {u"v.exe \"a\"\"\"b c\"", {u"a\"b c"}},
        {u"v.exe \"\"\"a b\"\"\"", {u"\"a", u"b\""}},
        {u"v.exe a\"\"b", {u"ab"}},
        {u"v.exe a\"\"\"b c", {u"a\"b", u"c"}},
        {u"v.exe \"open end", {u"open end"}},
        {u"v.exe \u0645\u06CE \"\u06A4 \u0644\"", {u"\u0645\u06CE", u"\u06A4 \u0644"}},
    };
    for (auto& [line, want] : cases) {
        std::u16string text = line;
        EXPECT_EQ(splitCommandLine(text), want) << testing::PrintToString(text);
#ifdef _WIN32
        // The system's gives the program name first (the module's path for an empty line).
        int n = 0;
        wchar_t** argv = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line), &n);
        ASSERT_TRUE(argv);
        std::vector<std::u16string> system;
        for (int i = 1; i < n; i++) system.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
        LocalFree(argv);
        EXPECT_EQ(system, want) << "CommandLineToArgvW, " << testing::PrintToString(text);
#endif
    }
}

// What the product quotes, it reads back.
TEST(SplitCommandLine, ReadsBackWhatQuoteArgWrote) {
    const char* args[] = {"", "a b", "a\"b", "C:\\dir with blank\\", "\\\\\"\"", "\t", "x\\"};
    std::u16string line = u"velmora.exe";
    std::vector<std::u16string> want;
    for (const char* a : args) {
        std::string q = quoteArg(a);
        line += u' ';
        line.append(q.begin(), q.end());
        want.emplace_back(a, a + std::char_traits<char>::length(a));
    }
    EXPECT_EQ(splitCommandLine(line), want);
}

} // namespace
