/*
 * Folds repeated reports into one hang record held by the caller; each query tests it against the
 * given time, so silence ends a hang without a write.
 */
#include "hang.h"

namespace {
bool going(const Hang& h, uint64_t now) { return h.open && now - h.last < hangQuiet; }
} // namespace

void hangReported(Hang& h, uint64_t now) {
    // Replacing the whole record also clears reloaded, so a new hang can be reloaded again.
    if (!going(h, now)) h = {now, now, true, false};
    else h.last = now;
}

void hangEnded(Hang& h) { h.open = false; }

bool hangReloadDue(Hang& h, uint64_t now) {
    if (!going(h, now) || h.reloaded || now - h.first < hangPatience) return false;
    h.reloaded = true;
    return true;
}

std::optional<uint64_t> hangNextCheck(const Hang& h, uint64_t now) {
    if (!going(h, now) || h.reloaded) return std::nullopt;
    // Due already when hangReloadDue was not asked first: look again at once.
    return now - h.first < hangPatience ? h.first + hangPatience - now : 0;
}
