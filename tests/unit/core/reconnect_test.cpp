// Which failed navigations mean the network, and the waits between tries.
#include <gtest/gtest.h>

#include <vector>

#include "reconnect.h"

namespace {

TEST(Reconnect, OnlyNetworkFailuresCount) {
    // The runtime's web error statuses, 0 to 18, and what each means here.
    const bool network[] = {
        false, // unknown (an HTTP error answers with this)
        false, false, false, false, false, // certificate errors
        true,  // server unreachable
        true,  // timeout
        false, // an invalid HTTP answer: the server answered
        true,  // connection aborted
        true,  // connection reset
        true,  // disconnected
        true,  // cannot connect (refused)
        true,  // host name not resolved
        false, // operation canceled
        false, // redirect failed
        false, // unexpected error
        false, false, // authentication asked for
    };
    for (int32_t status = 0; status < int32_t(std::size(network)); status++)
        EXPECT_EQ(isNetworkError(status), network[status]) << status;
    for (int32_t status : {-1, 19, 1000}) EXPECT_FALSE(isNetworkError(status)) << status;
}

TEST(Reconnect, WaitsDoubleFromFiveSecondsUpToAMinute) {
    std::vector<uint32_t> waits;
    uint32_t w = 0;
    for (int i = 0; i < 8; i++) waits.push_back(w = nextRetryWait(w));
    EXPECT_EQ(waits, (std::vector<uint32_t>{5, 10, 20, 40, 60, 60, 60, 60}));
    // Whatever came before, the next wait is within the bounds.
    for (uint32_t previous : {1u, 4u, 29u, 30u, 31u, 59u, 61u, 4000000000u}) {
        uint32_t next = nextRetryWait(previous);
        EXPECT_GE(next, firstRetryWait) << previous;
        EXPECT_LE(next, longestRetryWait) << previous;
    }
}

} // namespace
