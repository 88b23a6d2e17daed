// When an unresponsive page is reloaded: the hang rule, from the moments of reports,
// completed navigations and the app's looks at it.
#include <gtest/gtest.h>

#include <vector>

#include "hang.h"

namespace {

// r: a report, then a look; n: a navigation completed; c: a look alone (the app's timer).
// `reload` is what the look gives.
struct Step { char what; uint64_t at; bool reload = false; };
using Steps = std::vector<Step>;

// Reports every `every` ms from `from` to `to`; the one at `reloadAt` reloads.
Steps reports(uint64_t from, uint64_t to, uint64_t every, uint64_t reloadAt = UINT64_MAX) {
    Steps out;
    for (uint64_t t = from; t <= to; t += every) out.push_back({'r', t, t == reloadAt});
    return out;
}

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void play(Hang& h, const Steps& steps) {
    for (const Step& s : steps) {
        if (s.what == 'n') {
            hangEnded(h);
            continue;
        }
        if (s.what == 'r') hangReported(h, s.at);
        EXPECT_EQ(hangReloadDue(h, s.at), s.reload) << s.what << " at " << s.at;
    }
}

TEST(HangRule, ReloadsOnceWhatIsStillReportedThirtySecondsOn) {
    struct Case { const char* what; Steps steps; };
    const uint64_t far = uint64_t(1) << 40;
    const Case cases[] = {
        {"every second for 8 s, looked at when 30 s are up", reports(0, 8000, 1000) + Steps{{'c', 30000}}},
        {"every 5 s for 35 s: the report at 30 s", reports(0, 35000, 5000, 30000)},
        {"every 5 s for 35 s: the timer at 30 s first",
         reports(0, 25000, 5000) + Steps{{'c', 30000, true}} + reports(30000, 35000, 5000)},
        {"the timer a moment early, then on time", reports(0, 25000, 5000) + Steps{{'c', 29999}, {'c', 30000, true}}},
        {"last report 10 s before the look: over", reports(0, 20000, 5000) + Steps{{'c', 30000}}},
        {"last report just under 10 s before the look", reports(0, 20000, 5000) + Steps{{'r', 20001}, {'c', 30000, true}}},
        {"a gap of 10 s begins a new hang",
         reports(0, 20000, 10000) + Steps{{'c', 30000}} + reports(30000, 60000, 5000, 60000)},
        {"a gap just under 10 s does not", reports(0, 29997, 9999) + Steps{{'c', 30000, true}}},
        {"a completed navigation ends it",
         reports(0, 25000, 5000) + Steps{{'n', 26000}, {'r', 27000}, {'c', 30000}} + reports(32000, 57000, 5000, 57000)},
        {"reloaded once however long it goes on", reports(0, 120000, 5000, 30000)},
        {"once reloaded and answering, the next hang is reloaded too",
         reports(0, 30000, 5000, 30000) + Steps{{'n', 31000}} + reports(40000, 70000, 5000, 70000)},
        {"nothing reported", {{'c', 0}, {'c', 30000}, {'n', 31000}, {'c', 60000}}},
        {"far into a long run", reports(far, far + 30000, 6000, far + 30000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hang h;
        play(h, c.steps);
    }
}

// When the app's timer should look next, after the steps of a case.
TEST(HangRule, NextLookIsWhenTheReloadFallsDue) {
    struct Case { const char* what; Steps steps; uint64_t now; std::optional<uint64_t> next; };
    const Case cases[] = {
        {"first report", {{'r', 1000}}, 1000, 30000},
        {"reports since", reports(1000, 13000, 4000), 13000, 18000},
        {"between reports", reports(1000, 13000, 4000), 15000, 16000},
        {"quiet for 10 s", reports(1000, 13000, 4000), 23000, std::nullopt},
        {"navigation completed", {{'r', 1000}, {'n', 2000}}, 2000, std::nullopt},
        {"reloaded", reports(0, 30000, 5000, 30000), 30000, std::nullopt},
        {"no report yet", {}, 5000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hang h;
        play(h, c.steps);
        EXPECT_EQ(hangNextCheck(h, c.now), c.next);
    }
}

} // namespace
