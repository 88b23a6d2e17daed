// Quoting a command-line argument so that Windows reads it back unchanged, as a table of
// cases.
#include <gtest/gtest.h>

#include "cmdline.h"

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

} // namespace
