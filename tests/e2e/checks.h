// What a failed check says: a wait that runs out reports what it saw instead, and a
// checker shared by several tests names the line of the test that called it.
#pragma once
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "driver.h"

namespace drv {

// Polls pred as waitUntil does; when the deadline passes first, the failure carries
// what `seen` (a callable giving text) reports at that moment.
template <typename Seen>
testing::AssertionResult waitFor(const std::function<bool()>& pred, Seen&& seen, Ms timeout = patience) {
    if (waitUntil(pred, timeout)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "still not so after " << timeout.count() << " ms; seen: " << seen();
}

// For waitFor: the process's state and windows at the deadline.
inline auto seenIn(const Proc& p) {
    return [&p] { return describeProcess(p); };
}

// The process ends with that status within the deadline; otherwise the failure says
// what it ended with, or what the still running process shows.
inline testing::AssertionResult exitsWith(const Proc& p, DWORD code, Ms timeout = patience) {
    if (!p.handle) return testing::AssertionFailure() << describeProcess(p);
    auto got = waitExit(p, timeout);
    if (got == code) return testing::AssertionSuccess();
    if (got) return testing::AssertionFailure() << "exited with " << *got << ", not " << code;
    return testing::AssertionFailure() << "still running after " << timeout.count()
                                       << " ms: " << describeProcess(p);
}

// The first line of a shared checker, `auto trace = calledFrom(at);` with `at` a
// defaulted std::source_location parameter: its failures then name the caller's line.
inline testing::ScopedTrace calledFrom(const std::source_location& at) {
    return testing::ScopedTrace(at.file_name(), int(at.line()), "called from here");
}

} // namespace drv
