// Where a pop-up opens and how large: the page's size or the default, scaled, at least
// the least, within the work area, centred on the app window.
#include <gtest/gtest.h>

#include <string>

#include "popupplace.h"

namespace {

std::string show(const Box& b) {
    return std::to_string(b.left) + " " + std::to_string(b.top) + " " + std::to_string(b.right) + " " +
           std::to_string(b.bottom);
}

TEST(PopupPlace, SizedAsAskedWithinTheWorkAreaCentredOnTheApp) {
    const Box work{0, 0, 1920, 1040};
    const Box app{360, 100, 1560, 940}; // centre 960, 520
    const int32_t fw = 16, fh = 39;     // what the frame adds at 96 dpi
    struct Case { const char* what; Box owner; Box work; int32_t dpi; PageSize asked; int32_t frameW, frameH; Box want; };
    const Case cases[] = {
        {"as asked", app, work, 96, {true, 600, 400}, fw, fh, {652, 300, 1268, 739}},
        {"no size asked", app, work, 96, {}, fw, fh, {702, 175, 1218, 864}},
        {"at 150 %", app, work, 144, {true, 600, 400}, 24, 55, {498, 192, 1422, 847}},
        {"too small", app, work, 96, {true, 100, 100}, fw, fh, {792, 380, 1128, 659}},
        {"zero", app, work, 96, {true, 0, 0}, fw, fh, {792, 380, 1128, 659}},
        {"larger than the work area", app, work, 96, {true, 5000, 4000}, fw, fh, {0, 0, 1920, 1040}},
        {"largest size a page can ask", app, work, 192, {true, 4294967295u, 4294967295u}, fw, fh, {0, 0, 1920, 1040}},
        // The app near an edge: the pop-up moves into the work area, whole.
        {"app at the left edge", {-300, 100, 500, 700}, work, 96, {true, 600, 400}, fw, fh, {0, 180, 616, 619}},
        {"app at the bottom right", {1700, 900, 2500, 1500}, work, 96, {true, 600, 400}, fw, fh,
         {1304, 601, 1920, 1040}},
        // A second monitor left of the main one, with a taskbar at its top.
        {"on a monitor at the left", {-1800, 200, -600, 900}, {-1920, 40, 0, 1080}, 96, {true, 600, 400}, fw, fh,
         {-1508, 330, -892, 769}},
        {"a work area smaller than the least", app, {0, 0, 300, 200}, 96, {true, 600, 400}, fw, fh, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        Box got = popupRect(c.owner, c.work, c.dpi, c.asked, c.frameW, c.frameH);
        EXPECT_EQ(got, c.want) << c.what << ": " << show(got);
    }
}

} // namespace
