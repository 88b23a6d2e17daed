// The window file as read back and used: whatever the file holds, a text that reads is
// exactly what the writer writes for what it read (so one place has one spelling), what
// the writer writes reads back the same, and a place that is used really is large enough
// and on a work area, at any dpi.
#include <cstring>

#include "fuzz.h"
#include "unicode.h"
#include "windowfile.h"

namespace {

int32_t take(std::string_view& bytes) {
    int32_t v = 0;
    size_t n = std::min(bytes.size(), sizeof v);
    memcpy(&v, bytes.data(), n);
    bytes.remove_prefix(n);
    return v;
}

int64_t overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return std::max<int64_t>(0, int64_t(std::min(a1, b1)) - std::max(a0, b0));
}

void checkRead(std::string_view text) {
    auto w = parseWindowFile(text);
    if (!w) return;
    require(formatWindowFile(*w) == trimSpace(text), "a text that reads is the writer's text for it", text,
            formatWindowFile(*w));
}

void checkUse(std::string_view bytes) {
    WindowFile w{{take(bytes), take(bytes), take(bytes), take(bytes)}, (take(bytes) & 1) != 0, take(bytes)};
    int32_t dpiNow = take(bytes);
    std::vector<Box> areas;
    while (bytes.size() >= 16 && areas.size() < 4) areas.push_back({take(bytes), take(bytes), take(bytes), take(bytes)});
    std::string text = formatWindowFile(w);
    auto back = parseWindowFile(text);
    if (back) require(*back == w, "a written place reads back the same", text, formatWindowFile(*back));
    if (w.dpi <= 0 || dpiNow <= 0) return;
    auto r = usableRect(w, dpiNow, areas);
    if (!r) return;
    require((int64_t(w.rect.right) - w.rect.left) * 96 >= int64_t(320) * w.dpi &&
                (int64_t(w.rect.bottom) - w.rect.top) * 96 >= int64_t(240) * w.dpi,
            "a used place is at least 320 x 240 at 96 dpi", text);
    require(r->left == w.rect.left && r->top == w.rect.top, "a used place keeps its corner", text);
    bool seen = false;
    for (const Box& a : areas)
        seen = seen || (overlap(r->left, r->right, a.left, a.right) >= 100 && overlap(r->top, r->bottom, a.top, a.bottom) >= 50);
    require(seen, "a used place overlaps a work area by 100 x 50", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    checkRead(input);
    checkUse(input);
    return 0;
}
