// Whole-text number parsing, version order and the zoom file's factors, as tables of
// cases.
#include <gtest/gtest.h>

#include <cmath>

#include "numbers.h"

namespace {

TEST(Numbers, ParseWholeTextsOnly) {
    EXPECT_EQ(parseInt("0"), 0);
    EXPECT_EQ(parseInt("120"), 120);
    EXPECT_EQ(parseInt("-7"), -7);
    EXPECT_EQ(parseInt("+7"), 7);
    EXPECT_EQ(parseInt("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "+", "-", "1a", " 1", "1 ", "+-1", "9223372036854775808", "0x10"})
        EXPECT_FALSE(parseInt(bad)) << bad;

    EXPECT_EQ(parseFloat("1.5"), 1.5);
    EXPECT_EQ(parseFloat("4.999"), 4.999);
    EXPECT_EQ(parseFloat("-0.25"), -0.25);
    EXPECT_EQ(parseFloat("1e2"), 100.0);
    const std::pair<const char*, double> forms[] = {
        {".5", 0.5}, {"5.", 5.0}, {"-1.5e-3", -1.5e-3}, {"2E+1", 20.0}, {"0.30000000000000004", 0.30000000000000004},
        {"1e-400", 0.0}, {"00012.50", 12.5}, {"1e22", 1e22}, {"9007199254740993", 9007199254740992.0},
    };
    for (auto [text, want] : forms) EXPECT_EQ(parseFloat(text), want) << text;
    // Past the digits that fit, the value is still within a few units of the last place.
    for (auto [text, want] : {std::pair{"123456789012345678901234", 1.2345678901234568e23},
                              std::pair{"0.1000000000000000000000001", 0.1}, std::pair{"1.7976931348623157e308", 1.7976931348623157e308}}) {
        auto v = parseFloat(text);
        ASSERT_TRUE(v) << text;
        EXPECT_NEAR(*v, want, want * 1e-15) << text;
    }
    for (const char* bad : {"", "abc", "NaN", "inf", "1e400", "1.5\n", "1,5", "+-1", ".", "-", "1e", "1e+", "e5",
                            " 1", "1.2.3", "0x10", "1e5x"})
        EXPECT_FALSE(parseFloat(bad)) << bad;
}

TEST(VersionKey, NumbersBetweenDots) {
    using K = std::vector<int64_t>;
    const std::pair<std::string, K> cases[] = {
        {"120.0.22.91", {120, 0, 22, 91}},
        {"7b.3", {0, 3}},
        {"1abc", {0}},
        {"", {0}},
        {"1..2", {1, 0, 2}},
        {".5.", {0, 5, 0}},
        {"+4.-3", {4, -3}},
        {"-0.007", {0, 7}},
        {"+.-.+-1", {0, 0, 0}},
        {" 1.2 ", {0, 0}},
        {"9223372036854775807.1", {INT64_MAX, 1}},
        {"9223372036854775808.1", {INT64_MAX, 1}},
        {"99999999999999999999999999", {INT64_MAX}},
        {"-9223372036854775808", {INT64_MIN}},
        {"-9223372036854775809", {INT64_MIN}},
        {"-99999999999999999999999999", {INT64_MIN}},
        {"99999999999999999999999999x", {0}},
        {std::string(100000, '9') + ".1", {INT64_MAX, 1}},
    };
    for (auto& [name, key] : cases) EXPECT_EQ(versionKey(name), key) << name.substr(0, 40);
}

TEST(VersionKey, OrderIsNewestFirst) {
    // Each row: the first name is tried before the second.
    const std::pair<const char*, const char*> before[] = {
        {"10.0.1", "9.0.1"},       // numbers, not text
        {"100.0.1", "100.0"},      // the longer key when the rest is equal
        {"120.0.22.91", "120.0.22.9"},
        {"2.0", "1abc"},           // 1abc counts as 0
        {"0.5", "1abc"},           // [0, 5] against [0]: longer first
        {"1.-1", "1"},             // longer first even with a negative number after
        {"1.0", "1.-1"},
        {"99999999999999999999", "9223372036854775806"},
        {"0.0.0.1", "0.0.0"},
    };
    for (auto& [a, b] : before) {
        EXPECT_TRUE(versionNewer(versionKey(a), versionKey(b))) << a << " before " << b;
        EXPECT_FALSE(versionNewer(versionKey(b), versionKey(a))) << a << " before " << b;
    }
    // Equal keys come in no particular order, so neither is newer.
    for (auto& [a, b] : {std::pair{"1.2", "01.002"}, {"7b.3", "x.3"}, {"99999999999999999999", "9223372036854775807"}}) {
        EXPECT_FALSE(versionNewer(versionKey(a), versionKey(b))) << a << " " << b;
        EXPECT_FALSE(versionNewer(versionKey(b), versionKey(a))) << a << " " << b;
    }
}

TEST(ZoomFile, WritesThreeDecimalsCorrectlyRounded) {
    const std::pair<double, const char*> cases[] = {
        {0.75, "0.750"},
        {1.25, "1.250"},
        {1.0, "1.000"},
        {4.999, "4.999"},
        {1.0 / 3, "0.333"},
        {2.0 / 3, "0.667"},
        {0.2001, "0.200"},
        {4.9994999, "4.999"},
        {4.9995001, "5.000"},
        // Exact halves in binary go to the even digit.
        {0.0625, "0.062"},
        {0.1875, "0.188"},
        {1.0625, "1.062"},
        {2.3125, "2.312"},
        {4.4375, "4.438"},
        // Decimal halves that are not exact: the stored value decides.
        {1.0005, "1.000"},  // 1.000499999...
        {1.2345, "1.234"},  // 1.234499999...
        {0.0015, "0.002"},  // 0.001500000000000000031...
        {0.0, "0.000"},
        {0.00049, "0.000"},
        {123.4565, "123.457"}, // 123.456500000000005...
        {1e6 + 0.0625, "1000000.062"},
    };
    for (auto& [f, want] : cases) EXPECT_EQ(formatZoom(f), want) << f;
    for (double bad : {-0.5, std::nan(""), double(INFINITY), 0x1p40}) EXPECT_EQ(formatZoom(bad), "") << bad;
}

TEST(ZoomFile, ReadsNumbersInTheAcceptedRangeOnly) {
    const std::pair<std::string, double> good[] = {
        {"0.750", 0.75}, {"1.5\n", 1.5}, {"1.5\r\n", 1.5}, {" \t2.25 \r\n", 2.25}, {"4.999", 4.999},
        {"0.2001", 0.2001}, {"4.9999999", 4.9999999}, {"1e0", 1.0}, {"+1.5", 1.5}, {"1", 1.0},
    };
    for (auto& [text, want] : good) EXPECT_EQ(parseZoom(text), want) << text;
    const std::string bad[] = {
        "", " \t\r\n", "abc", "NaN", "nan", "inf", "-inf", "1e400", "0.2", "5", "5.0", "-1.5", "0", "-0",
        "1.5 x", "1,5", "0x1p0", "1.5\n2", "\xEF\xBB\xBF" "1.5", std::string("1.5\0", 4),
        std::string(1 << 20, '7'), "0." + std::string(1 << 20, '0') + "1", std::string("\xff\xfe\x31\x00", 4),
    };
    for (const std::string& text : bad) EXPECT_FALSE(parseZoom(text)) << text.substr(0, 20);
    // The written form reads back as the same factor within the tolerance.
    for (double f : {0.2006, 0.75, 1.0 / 3, 4.9994}) {
        auto back = parseZoom(formatZoom(f));
        ASSERT_TRUE(back) << f;
        EXPECT_TRUE(sameZoom(*back, f)) << f;
    }
}

TEST(ZoomFile, RangeAndTolerance) {
    EXPECT_FALSE(zoomAccepted(0.2));
    EXPECT_TRUE(zoomAccepted(0.2000001));
    EXPECT_TRUE(zoomAccepted(4.9999999));
    EXPECT_FALSE(zoomAccepted(5));
    EXPECT_FALSE(zoomAccepted(std::nan("")));
    EXPECT_TRUE(sameZoom(1.0, 1.001));
    EXPECT_TRUE(sameZoom(1.25, 1.2491));
    EXPECT_FALSE(sameZoom(1.0, 1.0011));
    EXPECT_FALSE(sameZoom(0.75, std::nan(""))); // an unknown factor is never "already there"
}

} // namespace
