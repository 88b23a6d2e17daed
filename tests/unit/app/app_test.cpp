// How often a runtime process may fail before the app gives up on the runtime.
#include <gtest/gtest.h>

#include "app.h"

namespace {

// Failures at the given moments (ms), each with the answer expected right after it.
TEST(FailedTooOften, CountsTheFailuresOfTheLastMinute) {
    struct Case { const char* what; size_t limit; std::vector<std::pair<uint64_t, bool>> failures; };
    const Case cases[] = {
        {"third renderer failure at once", 3, {{0, false}, {1, false}, {2, true}}},
        {"third just within the minute", 3, {{1000, false}, {30000, false}, {60999, true}}},
        {"first a minute old when the third comes", 3, {{1000, false}, {30000, false}, {61000, false}}},
        {"old ones forgotten, then three close", 3,
         {{0, false}, {70000, false}, {140000, false}, {150000, false}, {160000, true}}},
        {"second browser exit within the minute", 2, {{5000, false}, {64999, true}}},
        {"second a minute later", 2, {{5000, false}, {65000, false}, {65001, true}}},
        {"far into a long run", 2, {{uint64_t(1) << 40, false}, {(uint64_t(1) << 40) + 59999, true}}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> times;
        for (auto [now, want] : c.failures) EXPECT_EQ(failedTooOften(times, now, c.limit), want) << c.what << " at " << now;
    }
}

} // namespace
