// When the updater checks, what its state file keeps, and which files of the update
// folder stay at a start.
#include <gtest/gtest.h>

#include <vector>

#include "updatetiming.h"

namespace {

// Times are in seconds. The moment is fixed and handed to the functions, so no result depends on
// the clock of the machine running the tests.
constexpr int64_t hour = 3600, now = 1800000000;

TEST(UpdateTiming, DueWhenNoneYetWaitOverOrInTheFuture) {
    struct Case {
        const char* what;
        int64_t last, wait, at;
        bool due;
    };
    const Case cases[] = {
        {"never checked", 0, 0, now, true},
        {"just checked", now, 24 * hour, now, false},
        {"a second before the wait ends", now - 24 * hour + 1, 24 * hour, now, false},
        {"the wait just over", now - 24 * hour, 24 * hour, now, true},
        {"long ago", now - 400 * hour, 24 * hour, now, true},
        {"a check in the future", now + 1, 24 * hour, now, true},
        {"a check far in the future", now + 1000 * hour, 24 * hour, now, true},
    };
    // Due means that last is 0, that last + wait has been reached, or that last lies after the
    // moment asked about. Without the last rule the row 1000 hours ahead would hold checks back
    // for all that time.
    for (const Case& c : cases) {
        UpdateState s;
        s.last = c.last;
        s.wait = c.wait;
        EXPECT_EQ(checkDue(s, c.at), c.due) << c.what;
    }
}

TEST(UpdateTiming, FailuresBackOffDoublingUpToADay) {
    UpdateState s;
    std::vector<int64_t> waits;
    // The same state goes through all eight rounds, because the wait grows with the failures
    // counted in it.
    for (int i = 0; i < 8; i++) {
        // The random number must not count on a failure. 12345 % 7201 is 5144, more than an hour,
        // so adding it as a success does would make the first wait read 2 instead of 1.
        recordCheck(s, now, false, 12345);
        waits.push_back(s.wait / hour);
        // Both sides of the boundary: one second short of the wait is too early, the full wait is
        // due.
        EXPECT_FALSE(checkDue(s, now + s.wait - 1));
        EXPECT_TRUE(checkDue(s, now + s.wait));
    }
    // After 16 hours doubling would give 32, which the cap holds at 24.
    EXPECT_EQ(waits, (std::vector<int64_t>{1, 2, 4, 8, 16, 24, 24, 24}));
    // A success ends the series: a day and up to two hours, then a new failure waits an hour.
    recordCheck(s, now, true, 0);
    EXPECT_EQ(s.failures, 0);
    EXPECT_EQ(s.wait, 24 * hour);
    recordCheck(s, now, false, 0);
    EXPECT_EQ(s.wait, hour);
    // A count far past the point where repeated doubling would overflow 64 bits still gives the
    // cap.
    EXPECT_EQ(backoff(1000000), 24 * hour);
}

TEST(UpdateTiming, SuccessWaitsADayPlusUpToTwoHours) {
    // 7200 gives the largest extra, two full hours, and 7201 wraps round to none.
    for (uint64_t random : {0ull, 1ull, 7200ull, 7201ull, ~0ull}) {
        UpdateState s;
        recordCheck(s, now, true, random);
        EXPECT_GE(s.wait, 24 * hour) << random;
        EXPECT_LE(s.wait, 26 * hour) << random;
        // The remainder is taken while the number is still unsigned. Cast first, ~0 would become
        // -1 and shorten the wait.
        EXPECT_EQ(s.wait, 24 * hour + int64_t(random % 7201)) << random;
    }
}

TEST(UpdateTiming, StateFileRoundTripsAndSkipsBadLines) {
    UpdateState s;
    s.last = now;
    s.wait = 90000;
    s.failures = 3;
    s.failed = "1.3";
    s.ready = "1.4";
    s.readySize = 219136;
    s.readySha256 = std::string(64, 'a');
    s.started = "1.4";
    UpdateState back = parseState(formatState(s));
    // Comparing the written forms covers each field the file holds at once.
    EXPECT_EQ(formatState(back), formatState(s));
    EXPECT_EQ(back.ready, "1.4");
    EXPECT_EQ(back.readySize, 219136u);
    // Damage forgets only what it touches.
    UpdateState bad = parseState("last -5\nwait x\nfailures 2\nfailed 1.x\nready 1.4 0 " + std::string(64, 'a') +
                                 "\nready 1.5 10\nstarted\nnonsense\n");
    EXPECT_EQ(bad.last, 0);
    EXPECT_EQ(bad.wait, 0);
    // The one good line among the damaged ones is still read.
    EXPECT_EQ(bad.failures, 2);
    EXPECT_EQ(bad.failed, "");
    // Neither ready line counts: the first has a size of 0, the second no hash.
    EXPECT_EQ(bad.ready, "");
    EXPECT_EQ(bad.started, "");
    EXPECT_TRUE(checkDue(bad, now));
}

TEST(UpdateTiming, OnlyANewerVersionThatHasNotFailed) {
    UpdateState s;
    EXPECT_TRUE(wanted("1.4", "1.0", s));
    EXPECT_TRUE(wanted("1.0.1", "1.0", s));
    // Parts compare as numbers: as text, 1.10 would come before 1.9.
    EXPECT_TRUE(wanted("1.10", "1.9", s));
    EXPECT_FALSE(wanted("1.0", "1.0", s));
    EXPECT_FALSE(wanted("0.9", "1.0", s));
    s.failed = "1.4";
    EXPECT_FALSE(wanted("1.4", "1.0", s));
    // Newer than the running 1.0, but older than the failed 1.4, so it is not taken either.
    EXPECT_FALSE(wanted("1.3", "1.0", s));
    EXPECT_TRUE(wanted("1.4.1", "1.0", s)); // a newer manifest clears the failure
}

TEST(UpdateTiming, FilesKeptAtAStart) {
    UpdateState s;
    s.ready = "1.4";
    struct Case {
        const char* name;
        const char* own;
        bool kept;
    };
    const Case cases[] = {
        {"state.txt", "1.0", true},
        {"install.log", "1.4", true},
        {"Velmora-1.4.exe", "1.0", true},     // verified, not yet installed
        {"Velmora-1.4.exe", "1.4", false},    // installed: the new version's first start
        {"Velmora-1.4.exe.part", "1.0", false}, // a download cut short
        {"Velmora-1.3.exe", "1.0", false},    // not the verified one
        {"Velmora-1.2.exe", "1.4", false},
        {"other.txt", "1.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(keptAtStart(c.name, c.own, s), c.kept) << c.name << " at " << c.own;
    // Once the ready version is marked as failed, its verified file is no longer kept.
    s.failed = "1.4";
    EXPECT_FALSE(keptAtStart("Velmora-1.4.exe", "1.0", s));
    EXPECT_EQ(downloadName("2.1"), "Velmora-2.1.exe");
    EXPECT_EQ(partialName("2.1"), "Velmora-2.1.exe.part");
}

TEST(UpdateTiming, StartAfterTheInstallerRan) {
    struct Case {
        const char* what;
        const char* own;
        const char* started;
        // Empty when the installer left no exit code to read.
        std::optional<int64_t> exit;
        bool busy;
        const char* ready;  // afterwards
        const char* failed; // afterwards
    };
    const Case cases[] = {
        {"installed: the new version starts", "1.4", "1.4", 0, false, "", ""},
        {"failed", "1.0", "1.4", 1603, false, "", "1.4"},
        {"disk full", "1.0", "1.4", 112, false, "", "1.4"},
        {"exit 0 yet still the old version", "1.0", "1.4", 0, false, "", "1.4"},
        {"no log", "1.0", "1.4", std::nullopt, false, "", "1.4"},
        {"another installer ran", "1.0", "1.4", 1618, true, "1.4", ""},
        {"nothing started: kept for the start", "1.0", "", std::nullopt, false, "1.4", ""},
        {"nothing started, already installed", "1.4", "", std::nullopt, false, "", ""},
    };
    // Success is judged by the running version, not by the exit code: exit 0 with 1.0 still
    // running marks 1.4 as failed. Only the busy case keeps the download for another try. In each
    // case started is cleared, so one run is settled once.
    for (const Case& c : cases) {
        UpdateState s;
        s.ready = "1.4";
        s.started = c.started;
        EXPECT_EQ(settleAtStart(s, c.own, c.exit), c.busy) << c.what;
        EXPECT_EQ(s.ready, c.ready) << c.what;
        EXPECT_EQ(s.failed, c.failed) << c.what;
        EXPECT_EQ(s.started, "") << c.what;
    }
    // A failure of an older download than the one now ready fails nothing newer.
    UpdateState s;
    // The failed run was for 1.4 while 1.5 is ready, so neither ready nor failed may change.
    s.ready = "1.5";
    s.started = "1.4";
    EXPECT_FALSE(settleAtStart(s, "1.0", 1603));
    EXPECT_EQ(s.ready, "1.5");
    EXPECT_EQ(s.failed, "");
}

TEST(UpdateTiming, InstallerExitCodeFromItsLogsLastLine) {
    // Only the last line counts. A time may stand before "exit", but "noexit" is another word, and
    // the final line end may be missing or CRLF.
    EXPECT_EQ(installExitCode("12:00:00 start\n12:00:01 exit 0\n"), 0);
    EXPECT_EQ(installExitCode("step\nexit 1618"), 1618);
    EXPECT_EQ(installExitCode("step\r\nexit 1603\r\n"), 1603);
    EXPECT_EQ(installExitCode("exit 0\nstep\n"), std::nullopt); // it did not finish
    EXPECT_EQ(installExitCode(""), std::nullopt);
    EXPECT_EQ(installExitCode("noexit 0\n"), std::nullopt);
    EXPECT_EQ(installExitCode("exit x\n"), std::nullopt);
}

} // namespace
