#include "popupplace.h"

#include <algorithm>

namespace {

// In 64 bits: a page may ask for any 32-bit size.
int64_t scaled(int64_t v, int32_t dpi) { return v * dpi / 96; }

// One dimension: the length clamped to the work area's, the start centred on the owner
// and then kept inside the work area.
void place(int64_t length, int32_t ownerStart, int32_t ownerEnd, int32_t workStart, int32_t workEnd, int32_t& start,
           int32_t& end) {
    int64_t room = std::max<int64_t>(0, int64_t(workEnd) - workStart);
    length = std::min(length, room);
    int64_t s = ownerStart + ((int64_t(ownerEnd) - ownerStart) - length) / 2;
    s = std::clamp<int64_t>(s, workStart, workEnd - length);
    start = static_cast<int32_t>(s);
    end = static_cast<int32_t>(s + length);
}

} // namespace

Box popupRect(const Box& owner, const Box& work, int32_t dpi, const PageSize& asked, int32_t frameWidth,
              int32_t frameHeight) {
    if (dpi < 96) dpi = 96;
    int64_t w = asked.given ? scaled(asked.width, dpi) : scaled(popupWidth, dpi);
    int64_t h = asked.given ? scaled(asked.height, dpi) : scaled(popupHeight, dpi);
    w = std::max(w, scaled(popupMinWidth, dpi)) + std::max(0, frameWidth);
    h = std::max(h, scaled(popupMinHeight, dpi)) + std::max(0, frameHeight);
    Box r;
    place(w, owner.left, owner.right, work.left, work.right, r.left, r.right);
    place(h, owner.top, owner.bottom, work.top, work.bottom, r.top, r.bottom);
    return r;
}
