// When a page that stops answering is reloaded. The runtime reports an unresponsive
// renderer again every few seconds until it answers, so one hang is many reports; a
// page that computes for a while, or a busy machine, must not count as a failure.
// Windows-free; times are milliseconds of one clock.
#pragma once
#include <cstdint>
#include <optional>

// One hang: from its first report until a navigation completes or no report has come
// for hangQuiet.
struct Hang {
    uint64_t first = 0, last = 0; // its first and latest report
    bool open = false;            // reported, and no navigation completed since
    bool reloaded = false;        // its one reload has been asked for
};

inline constexpr uint64_t hangQuiet = 10000;    // no report for this long ends a hang
inline constexpr uint64_t hangPatience = 30000; // a hang still going this long after its first report is reloaded

// A report at `now`: the hang goes on, or a new one begins when none is going.
void hangReported(Hang& h, uint64_t now);
// A navigation completed: the page answers again.
void hangEnded(Hang& h);
// True once per hang, when it is still going hangPatience after its first report; the
// reload then counts as asked for.
bool hangReloadDue(Hang& h, uint64_t now);
// How long after `now` the hang should be looked at again with hangReloadDue; none when
// it is over or already reloaded.
std::optional<uint64_t> hangNextCheck(const Hang& h, uint64_t now);
