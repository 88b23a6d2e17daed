// The window file: what is read back, what is refused, and when a kept place is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "windowfile.h"

namespace {

TEST(WindowFile, ReadsExactlyWhatIsWritten) {
    // Left, top, right and bottom in screen pixels, then maximised and the dpi. The rows reach the
    // ends of the accepted ranges: coordinates from -32768 to 32767 and a dpi from 96 to 960.
    const WindowFile kept[] = {
        {{100, 50, 1300, 890}, false, 96},
        {{-1800, -20, -200, 1000}, true, 144},
        {{0, 0, 320, 240}, false, 960},
        {{-32768, -32768, 32767, 32767}, true, 96},
    };
    for (const WindowFile& w : kept) {
        std::string text = formatWindowFile(w);
        EXPECT_EQ(parseWindowFile(text), w) << text;
    }
    // Pins the exact text, which a round trip alone would not: a change made to both writer and
    // reader would pass there and still make files already on disk unreadable.
    EXPECT_EQ(formatWindowFile(kept[1]), "-1800 -20 -200 1000 1 144");
    // A line end or blanks around it, as an editor may leave them, change nothing.
    EXPECT_EQ(parseWindowFile(" 100 50 1300 890 0 96\r\n"), kept[0]);
}

TEST(WindowFile, RefusesAnythingElse) {
    // The reader takes only the spelling the writer produces, apart from white space around the
    // whole. Most rows differ from the valid "100 50 1300 890 0 96" in a single point, so that one
    // rule is tried at a time.
    const char* refused[] = {
        "",
        "garbage",
        "100 50 1300 890 0",             // five numbers
        "100 50 1300 890 0 96 7",        // seven
        "100  50 1300 890 0 96",         // two blanks
        "100\t50 1300 890 0 96",         // another separator
        "100,50,1300,890,0,96",
        "+100 50 1300 890 0 96",         // a plus sign
        "0100 50 1300 890 0 96",         // a leading zero
        "-0 50 1300 890 0 96",
        "100 50 1300 890 0 96.0",
        "100 50 1300 890 0 0x60",
        "1e2 50 1300 890 0 96",
        "100 50 1300 890 2 96",          // maximised is 0 or 1
        "100 50 1300 890 -1 96",
        "100 50 100 890 0 96",           // empty
        "1300 50 100 890 0 96",          // upside down
        "100 890 1300 50 0 96",
        "100 50 32768 890 0 96",         // beyond what a window can be placed at
        "-32769 50 1300 890 0 96",
        "100 50 1300 890 0 95",          // a dpi no monitor reports
        "100 50 1300 890 0 961",
        "100 50 1300 890 0 9999999",
        "99999999999 50 1300 890 0 96",  // overflows
        "\xEF\xBB\xBF" "100 50 1300 890 0 96", // a byte-order mark
    };
    for (const char* text : refused) EXPECT_EQ(parseWindowFile(text), std::nullopt) << text;
    // A NUL after it.
    EXPECT_EQ(parseWindowFile(std::string_view("100 50 1300 890 0 96\0", 21)), std::nullopt);
}

TEST(WindowFile, ScalingKeepsTheCornerAndScalesTheSize) {
    struct Case { Box box; int from, to; Box want; };
    // Width and height are multiplied by to / from while left and top stay. From 96 to 144 the
    // width 1200 becomes 1800, so right is 100 + 1800 = 1900. With a negative corner, 800 wide at
    // 120 becomes 640 at 96, and right is -900 + 640 = -260.
    const Case cases[] = {
        {{100, 50, 1300, 890}, 96, 96, {100, 50, 1300, 890}},
        {{100, 50, 1300, 890}, 96, 144, {100, 50, 1900, 1310}},
        {{100, 50, 1300, 890}, 192, 96, {100, 50, 700, 470}},
        {{-900, -10, -100, 590}, 120, 96, {-900, -10, -260, 470}},
        {{0, 0, 333, 333}, 144, 96, {0, 0, 222, 222}}, // truncated
        {{0, 0, 32767, 32767}, 96, 960, {0, 0, 327670, 327670}},
    };
    for (const Case& c : cases) {
        Box got = scaleBox(c.box, c.from, c.to);
        EXPECT_EQ(got, c.want) << c.from << " to " << c.to << ": " << got.left << " " << got.top << " " << got.right
                               << " " << got.bottom;
    }
}

TEST(WindowFile, UsedOnlyWhereItCanBeSeenAndIsLargeEnough) {
    // The areas have a right and a bottom edge that the rows below are measured against: a window
    // at 1180, 710 shows 1280 - 1180 = 100 by 760 - 710 = 50 pixels, just enough.
    const std::vector<Box> oneScreen = {{0, 0, 1280, 760}};
    const std::vector<Box> twoScreens = {{0, 0, 1920, 1040}, {-1280, 0, 0, 984}};
    struct Case {
        const char* what;
        WindowFile kept;
        int dpiNow;
        // A pointer, so that rows share the lists above. Null stands for no screens at all.
        const std::vector<Box>* areas;
        std::optional<Box> want;
    };
    // The least size is 320 x 240 at 96 dpi and grows with the scale, to 480 x 360 at 144. In the
    // last row the kept box reaches 200 pixels into the screen, but scaled to 96 its width of 1200
    // becomes 600 and its right edge -400: scaling has to come before the test of what can be
    // seen.
    const Case cases[] = {
        {"as kept", {{100, 50, 1300, 700}, false, 96}, 96, &oneScreen, Box{100, 50, 1300, 700}},
        {"smallest", {{0, 0, 320, 240}, false, 96}, 96, &oneScreen, Box{0, 0, 320, 240}},
        {"a pixel too narrow", {{0, 0, 319, 240}, false, 96}, 96, &oneScreen, std::nullopt},
        {"a pixel too low", {{0, 0, 320, 239}, false, 96}, 96, &oneScreen, std::nullopt},
        {"smallest at 144", {{0, 0, 480, 360}, false, 144}, 144, &oneScreen, Box{0, 0, 480, 360}},
        {"too small at 144", {{0, 0, 479, 360}, false, 144}, 144, &oneScreen, std::nullopt},
        {"kept at 192, used at 96", {{100, 50, 1100, 850}, false, 192}, 96, &oneScreen, Box{100, 50, 600, 450}},
        {"kept at 96, used at 144", {{100, 50, 600, 450}, false, 96}, 144, &oneScreen, Box{100, 50, 850, 650}},
        {"off every screen", {{5000, 5000, 6000, 6000}, false, 96}, 96, &oneScreen, std::nullopt},
        {"100 x 50 still seen", {{1180, 710, 2180, 1710}, false, 96}, 96, &oneScreen, Box{1180, 710, 2180, 1710}},
        {"99 wide seen", {{1181, 0, 2181, 700}, false, 96}, 96, &oneScreen, std::nullopt},
        {"49 high seen", {{0, 711, 1000, 1711}, false, 96}, 96, &oneScreen, std::nullopt},
        {"seen only above the screen", {{0, -1000, 1000, 49}, false, 96}, 96, &oneScreen, std::nullopt},
        {"on the left screen", {{-1200, 100, -200, 800}, true, 96}, 96, &twoScreens, Box{-1200, 100, -200, 800}},
        {"across both screens", {{-600, 100, 600, 800}, false, 96}, 96, &twoScreens, Box{-600, 100, 600, 800}},
        {"no screens", {{100, 50, 1300, 700}, false, 96}, 96, nullptr, std::nullopt},
        {"seen at 192, off the screen once scaled to 96", {{-1000, 0, 200, 700}, false, 192}, 96, &oneScreen,
         std::nullopt},
    };
    const std::vector<Box> none;
    for (const Case& c : cases) {
        auto got = usableRect(c.kept, c.dpiNow, c.areas ? *c.areas : none);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// The window system as far as a restore meets it: a window moved onto a monitor of
// another scale gets WM_DPICHANGED with its rectangle scaled to the new scale (corner
// kept), and takes it unless it is being restored; its placement counts the restored
// rectangle from the corner of its monitor's work area.
struct ModelWindow {
    Box rect;
    int32_t dpi;
};

// Picks the monitor with the largest overlap. On a tie the earlier one wins, and with no overlap
// the first, so the list must not be empty. The result refers into the list, which has to outlive
// it.
const Monitor& monitorOf(const Box& r, const std::vector<Monitor>& monitors) {
    const Monitor* best = &monitors[0];
    int64_t most = 0;
    for (const Monitor& m : monitors) {
        // A gap gives a negative extent, which is raised to 0: two negative ones would otherwise
        // multiply to a positive area and make a distant monitor look like a match. The 64-bit
        // type keeps the subtraction and the product from overflowing.
        int64_t w = std::max<int64_t>(0, int64_t(std::min(r.right, m.rect.right)) - std::max(r.left, m.rect.left));
        int64_t h = std::max<int64_t>(0, int64_t(std::min(r.bottom, m.rect.bottom)) - std::max(r.top, m.rect.top));
        if (w * h > most) most = w * h, best = &m;
    }
    return *best;
}

void moveModel(ModelWindow& w, const Box& to, const std::vector<Monitor>& monitors, bool restoring) {
    w.rect = to;
    const Monitor& m = monitorOf(to, monitors);
    if (m.dpi == w.dpi) return;
    if (!restoring) w.rect = scaleBox(to, w.dpi, m.dpi);
    // Set after the rectangle, because the scaling above needs the old dpi. It changes during a
    // restore too, when the rectangle is left as it was given.
    w.dpi = m.dpi;
}

// One start and close: made at the standard place on the main monitor, restored, then
// kept as the app keeps it.
WindowFile startAndClose(const WindowFile& kept, const std::vector<Monitor>& monitors, const Box& standard,
                         ModelWindow& w) {
    // Each start begins afresh on the main monitor and with its dpi, whatever the last run ended
    // with. That is what makes a restore onto a monitor of another scale cross a dpi change.
    w = {standard, monitors[0].dpi};
    Restore how = restoreMoves(kept, monitors);
    // With no moves the window simply stays at the standard place.
    for (const Box& b : how.moves) moveModel(w, b, monitors, true);
    const Monitor& m = monitorOf(w.rect, monitors);
    // How far the work area's corner lies from the monitor's. With a taskbar of 62 pixels at the
    // left dx is 62, and a window at screen position 62 has the workspace position 0.
    const int32_t dx = m.work.left - m.rect.left, dy = m.work.top - m.rect.top;
    const Box workspace{w.rect.left - dx, w.rect.top - dy, w.rect.right - dx, w.rect.bottom - dy};
    // screenFromWorkspace has to undo the shift just made. If it did not, the window would creep
    // by the taskbar's width at each start. The dpi kept is the one the window ended with, not the
    // one read from the file.
    return {screenFromWorkspace(workspace, m), how.maximized, w.dpi};
}

std::string show(const Box& b) {
    return std::to_string(b.left) + " " + std::to_string(b.top) + " " + std::to_string(b.right) + " " +
           std::to_string(b.bottom);
}

TEST(WindowRestore, OpensAtItsKeptSizeOnAMonitorOfAnyScaleStartAfterStart) {
    // Main monitor first, as the system lists it.
    const std::vector<Monitor> mainAt150 = {{{0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 144},
                                            {{2880, 0, 4800, 1080}, {2880, 0, 4800, 1040}, 96}};
    // The second monitor begins above the first, at -200, so the restored places are also tried
    // with uneven top edges.
    const std::vector<Monitor> mainAt100 = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                            {{1920, -200, 4800, 1420}, {1920, -200, 4800, 1360}, 144}};
    const std::vector<Monitor> leftTaskbar = {{{0, 0, 1920, 1080}, {62, 0, 1920, 1080}, 96}};
    // The work area starts 48 pixels below the monitor's top edge, which gives a vertical shift
    // where the list above gives a horizontal one.
    const std::vector<Monitor> topTaskbarOnSecond = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                                     {{-2560, 0, 0, 1440}, {-2560, 48, 0, 1440}, 120}};
    struct Case {
        const char* what;
        const std::vector<Monitor>* monitors;
        WindowFile kept;
        std::optional<Box> want; // nothing: the standard place
    };
    // Where the monitor still has the kept scale, the wanted box is the kept one. In the last row
    // it went from 120 to 96, so 800 x 560 becomes 640 x 448 from the same corner: right 3640,
    // bottom 548.
    const Case cases[] = {
        {"main at 150 %, kept at 100 %", &mainAt150, {{3000, 100, 4200, 940}, false, 96}, Box{3000, 100, 4200, 940}},
        {"main at 150 %, kept there", &mainAt150, {{100, 80, 1900, 1340}, false, 144}, Box{100, 80, 1900, 1340}},
        {"main at 100 %, kept at 150 %", &mainAt100, {{2000, 0, 3800, 1260}, true, 144}, Box{2000, 0, 3800, 1260}},
        {"taskbar at the left", &leftTaskbar, {{62, 0, 1262, 840}, false, 96}, Box{62, 0, 1262, 840}},
        {"taskbar at the top of a 125 % monitor", &topTaskbarOnSecond, {{-2400, 48, -900, 1098}, true, 120},
         Box{-2400, 48, -900, 1098}},
        {"kept on a monitor that is gone", &mainAt100, {{5000, 100, 6200, 940}, false, 96}, std::nullopt},
        {"its monitor now at another scale", &mainAt150, {{3000, 100, 3800, 660}, false, 120},
         Box{3000, 100, 3640, 548}},
    };
    // Differs from each wanted box, so a window that was never moved cannot pass.
    const Box standard{360, 120, 1560, 960};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore how = restoreMoves(c.kept, *c.monitors);
        // A place on a monitor that is gone yields no moves, and there is nothing further to
        // follow through starts.
        if (!c.want) {
            EXPECT_TRUE(how.moves.empty());
            continue;
        }
        // Stops the test before the two moves are indexed. Both must name the final rectangle, so
        // neither may be scaled in advance for the dpi change the other meets.
        ASSERT_EQ(how.moves.size(), 2u);
        EXPECT_EQ(how.moves[0], *c.want) << show(how.moves[0]);
        EXPECT_EQ(how.moves[1], *c.want) << show(how.moves[1]);
        EXPECT_EQ(how.maximized, c.kept.maximized);
        WindowFile kept = c.kept;
        // What one run keeps is what the next one reads, so an error of a few pixels would add up
        // and show. In the rescaled row the first run must keep 96 as the new dpi: with 120 still
        // in the file, the width would shrink again from 640 to 512 at the second start.
        for (int start = 1; start <= 5; start++) {
            // Filled by startAndClose before anything reads it, and made anew so that nothing
            // carries over between starts except kept.
            ModelWindow w;
            kept = startAndClose(kept, *c.monitors, standard, w);
            EXPECT_EQ(w.rect, *c.want) << "start " << start << ": " << show(w.rect);
            EXPECT_EQ(kept.rect, *c.want) << "start " << start << ": kept " << show(kept.rect);
            EXPECT_EQ(kept.maximized, c.kept.maximized) << "start " << start;
        }
    }
}

} // namespace
