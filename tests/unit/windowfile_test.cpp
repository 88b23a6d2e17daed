// The window file: what is read back, what is refused, and when a kept place is used.
#include <gtest/gtest.h>

#include "windowfile.h"

namespace {

TEST(WindowFile, ReadsExactlyWhatIsWritten) {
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
    EXPECT_EQ(formatWindowFile(kept[1]), "-1800 -20 -200 1000 1 144");
    // A line end or blanks around it, as an editor may leave them, change nothing.
    EXPECT_EQ(parseWindowFile(" 100 50 1300 890 0 96\r\n"), kept[0]);
}

TEST(WindowFile, RefusesAnythingElse) {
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
    const std::vector<Box> oneScreen = {{0, 0, 1280, 760}};
    const std::vector<Box> twoScreens = {{0, 0, 1920, 1040}, {-1280, 0, 0, 984}};
    struct Case {
        const char* what;
        WindowFile kept;
        int dpiNow;
        const std::vector<Box>* areas;
        std::optional<Box> want;
    };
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

} // namespace
