#include "windowfile.h"

#include <algorithm>
#include <cstdint>

#include "numbers.h"
#include "unicode.h"

namespace {

constexpr int32_t minWidth = 320, minHeight = 240;   // at 96 dpi
constexpr int32_t seenWidth = 100, seenHeight = 50;  // of a work area, in pixels

// One number as the writer spells it: an optional minus, then digits without a leading
// zero (but "0" itself); "-0" is not written.
std::optional<int32_t> strictInt(std::string_view s) {
    std::string_view digits = s.starts_with('-') ? s.substr(1) : s;
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (digits[0] == '0' && (digits.size() > 1 || s.size() > 1)) return std::nullopt;
    return static_cast<int32_t>(*parseInt(s));
}

bool inRange(int32_t v) { return v >= -farthestCoordinate - 1 && v <= farthestCoordinate; }

int64_t overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return std::max<int64_t>(0, int64_t(std::min(a1, b1)) - std::max(a0, b0));
}

} // namespace

std::string formatWindowFile(const WindowFile& w) {
    const Box& r = w.rect;
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + " " + (w.maximized ? "1" : "0") + " " + std::to_string(w.dpi);
}

std::optional<WindowFile> parseWindowFile(std::string_view text) {
    std::string_view t = trimSpace(text);
    int32_t v[6];
    for (int i = 0; i < 6; i++) {
        size_t end = i < 5 ? t.find(' ') : t.size();
        if (end == std::string_view::npos) return std::nullopt;
        auto n = strictInt(t.substr(0, end));
        if (!n) return std::nullopt;
        v[i] = *n;
        t.remove_prefix(i < 5 ? end + 1 : end);
    }
    WindowFile w{{v[0], v[1], v[2], v[3]}, v[4] == 1, v[5]};
    const Box& r = w.rect;
    if (!inRange(r.left) || !inRange(r.top) || !inRange(r.right) || !inRange(r.bottom)) return std::nullopt;
    if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    if (v[4] != 0 && v[4] != 1) return std::nullopt;
    if (w.dpi < lowestDpi || w.dpi > highestDpi) return std::nullopt;
    return w;
}

Box scaleBox(const Box& b, int32_t fromDpi, int32_t toDpi) {
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi) return b;
    // In 64 bits and clamped, so that no dpi a caller passes can overflow.
    auto end = [&](int32_t start, int32_t stop) {
        int64_t v = start + (int64_t(stop) - start) * toDpi / fromDpi;
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {b.left, b.top, end(b.left, b.right), end(b.top, b.bottom)};
}

std::optional<Box> usableRect(const WindowFile& kept, int32_t dpiNow, const std::vector<Box>& workAreas) {
    const Box& k = kept.rect;
    // Too small to use, measured at the dpi it was kept at.
    if ((int64_t(k.right) - k.left) * 96 < int64_t(minWidth) * kept.dpi ||
        (int64_t(k.bottom) - k.top) * 96 < int64_t(minHeight) * kept.dpi)
        return std::nullopt;
    Box r = scaleBox(k, kept.dpi, dpiNow);
    for (const Box& a : workAreas)
        if (overlap(r.left, r.right, a.left, a.right) >= seenWidth && overlap(r.top, r.bottom, a.top, a.bottom) >= seenHeight)
            return r;
    return std::nullopt;
}

Restore restoreMoves(const WindowFile& kept, const std::vector<Monitor>& monitors) {
    const Monitor* home = nullptr;
    int64_t most = 0;
    for (const Monitor& m : monitors) {
        const Box& k = kept.rect;
        int64_t area = overlap(k.left, k.right, m.rect.left, m.rect.right) * overlap(k.top, k.bottom, m.rect.top, m.rect.bottom);
        if (area > most) most = area, home = &m;
    }
    if (!home) return {};
    std::vector<Box> areas;
    for (const Monitor& m : monitors) areas.push_back(m.work);
    auto r = usableRect(kept, home->dpi, areas);
    if (!r) return {};
    return {{*r, *r}, kept.maximized};
}

Box screenFromWorkspace(const Box& r, const Monitor& windowMonitor) {
    int32_t dx = windowMonitor.work.left - windowMonitor.rect.left, dy = windowMonitor.work.top - windowMonitor.rect.top;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
