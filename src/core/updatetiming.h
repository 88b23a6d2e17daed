// When the updater looks for a new version, what it keeps between runs (update\state.txt)
// and what it does with the files it left in the update folder. No Windows header here,
// so that these rules also build natively.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// In seconds: a check that worked is followed by the interval and a random part of up
// to the spread, so that a release does not bring every installation at once; a failed
// one waits an hour, doubling with each failure in a row, up to the interval.
inline constexpr int64_t checkInterval = 24 * 3600, checkSpread = 2 * 3600, firstBackoff = 3600;
// How long after the page first loaded the check starts.
inline constexpr int64_t checkDelay = 10;

struct UpdateState {
    int64_t last = 0;   // the last check, in seconds since 1970 (0: none yet)
    int64_t wait = 0;   // seconds after it before the next
    int64_t failures = 0; // checks failed in a row
    std::string failed; // a version whose install failed: never tried again
    // The verified download: its version, size and SHA-256 (hex), kept for the check at
    // its start.
    std::string ready, readySha256;
    uint64_t readySize = 0;
    std::string started; // the version whose installer was started last
};

// Lines "key value"; unknown or bad lines are skipped (a damaged file only brings the
// next check forward).
UpdateState parseState(std::string_view text);
std::string formatState(const UpdateState& s);
// Whether a check is due at `now`: none made yet, its wait over, or its time in the
// future (a clock set back must not stop updates for good).
bool checkDue(const UpdateState& s, int64_t now);
// Records a check at `now`: a success (a manifest that was read and verified, whatever it
// offered) waits the interval plus `random` modulo the spread (inclusive), a failure
// (no answer, an error, a refused manifest) the back-off.
void recordCheck(UpdateState& s, int64_t now, bool ok, uint64_t random);
// The back-off after this many failures in a row (1 or more).
int64_t backoff(int64_t failures);

// Whether a manifest's version (checked and verified) is worth downloading for a build
// of version `own`: newer than it, and not the version whose install failed.
bool wanted(std::string_view version, std::string_view own, const UpdateState& s);
// The download's names in the update folder.
std::string downloadName(std::string_view version);
std::string partialName(std::string_view version);
// Whether a file of the update folder stays at a start of version `own`: the state and
// the install log, and the verified download of a newer version that has not failed.
bool keptAtStart(std::string_view name, std::string_view own, const UpdateState& s);
// The exit code the installer wrote last in its log ("exit N"), if it finished.
std::optional<int64_t> installExitCode(std::string_view log);
// The installer's exit code when another installer of Velmora runs: not a failure.
inline constexpr int64_t installerBusy = 1618;
// The state at a start of version `own`, after the installer last started (s.started) has
// run with `exitCode` (from its log; nothing if it did not finish). Still this version
// then: that version failed and is not tried again, unless another installer ran (1618).
// A download no longer newer than `own` is forgotten. True when the download is kept for
// the next close and is not to be installed at this start.
bool settleAtStart(UpdateState& s, std::string_view own, std::optional<int64_t> exitCode);
