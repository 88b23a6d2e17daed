#include "updatetiming.h"

#include <algorithm>

#include "numbers.h"
#include "updatemanifest.h"

UpdateState parseState(std::string_view text) {
    UpdateState s;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        std::string_view key = line.substr(0, space), value = line.substr(space + 1);
        auto number = parseInt(value);
        bool positive = number && *number >= 0;
        if (key == "last" && positive) s.last = *number;
        else if (key == "wait" && positive) s.wait = *number;
        else if (key == "failures" && positive) s.failures = *number;
        else if (key == "failed" && isVersionText(value)) s.failed = value;
        else if (key == "started" && isVersionText(value)) s.started = value;
        else if (key == "ready") {
            // version size sha256
            size_t a = value.find(' '), b = a == std::string_view::npos ? a : value.find(' ', a + 1);
            if (b == std::string_view::npos) continue;
            std::string_view version = value.substr(0, a), sha = value.substr(b + 1);
            auto size = parseInt(value.substr(a + 1, b - a - 1));
            uint8_t bytes[32];
            if (!isVersionText(version) || !size || *size <= 0 || uint64_t(*size) > updateSizeLimit ||
                !readHex(sha, bytes, sizeof bytes))
                continue;
            s.ready = version;
            s.readySize = uint64_t(*size);
            s.readySha256 = sha;
        }
    }
    return s;
}

std::string formatState(const UpdateState& s) {
    std::string out = "last " + std::to_string(s.last) + "\nwait " + std::to_string(s.wait) + "\nfailures " +
                      std::to_string(s.failures) + "\n";
    if (!s.failed.empty()) out += "failed " + s.failed + "\n";
    if (!s.ready.empty()) out += "ready " + s.ready + " " + std::to_string(s.readySize) + " " + s.readySha256 + "\n";
    if (!s.started.empty()) out += "started " + s.started + "\n";
    return out;
}

bool checkDue(const UpdateState& s, int64_t now) {
    if (s.last <= 0 || s.last > now) return true;
    return now - s.last >= s.wait;
}

int64_t backoff(int64_t failures) {
    int64_t wait = firstBackoff;
    for (int64_t i = 1; i < failures && wait < checkInterval; i++) wait *= 2;
    return std::min(wait, checkInterval);
}

void recordCheck(UpdateState& s, int64_t now, bool ok, uint64_t random) {
    s.last = now;
    if (ok) {
        s.failures = 0;
        s.wait = checkInterval + int64_t(random % uint64_t(checkSpread + 1));
    } else {
        s.failures = std::min<int64_t>(s.failures + 1, 64);
        s.wait = backoff(s.failures);
    }
}

bool wanted(std::string_view version, std::string_view own, const UpdateState& s) {
    if (!versionNewer(versionKey(version), versionKey(own))) return false;
    return s.failed.empty() || versionNewer(versionKey(version), versionKey(s.failed));
}

std::string downloadName(std::string_view version) { return "Velmora-" + std::string(version) + ".exe"; }
std::string partialName(std::string_view version) { return downloadName(version) + ".part"; }

bool keptAtStart(std::string_view name, std::string_view own, const UpdateState& s) {
    if (name == "state.txt" || name == "install.log") return true;
    return !s.ready.empty() && name == downloadName(s.ready) && wanted(s.ready, own, s);
}

std::optional<int64_t> installExitCode(std::string_view log) {
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.remove_suffix(1);
    size_t start = log.rfind('\n');
    std::string_view last = log.substr(start == std::string_view::npos ? 0 : start + 1);
    // The line may carry the time first, as the log's other lines do.
    size_t at = last.rfind("exit ");
    if (at == std::string_view::npos || (at > 0 && last[at - 1] != ' ')) return std::nullopt;
    return parseInt(last.substr(at + 5));
}

bool settleAtStart(UpdateState& s, std::string_view own, std::optional<int64_t> exitCode) {
    bool busy = false;
    if (!s.started.empty() && wanted(s.started, own, s)) {
        busy = exitCode == installerBusy;
        if (!busy && s.started == s.ready) {
            s.failed = s.ready;
            s.ready.clear();
        }
    }
    s.started.clear();
    if (!s.ready.empty() && !wanted(s.ready, own, s)) s.ready.clear();
    return busy;
}
