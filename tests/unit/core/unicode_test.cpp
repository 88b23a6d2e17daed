// UTF-8 and UTF-16, trimming and case folding: the windows-free text helpers, as tables
// of cases.
#include <gtest/gtest.h>

#include "unicode.h"

namespace {

TEST(Utf8ToUtf16, ConvertsValidAndInvalidInput) {
    struct Case { std::string in; std::u16string out; };
    const Case cases[] = {
        {"", u""},
        {"Velmora", u"Velmora"},
        {"ڤێلمۆرا", u"ڤێلمۆرا"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},           // outside the basic plane: a pair
        {"\xED\xA0\x80", std::u16string(1, 0xD800)},   // lone high surrogate (WTF-8)
        {"\xED\xBF\xBF", std::u16string(1, 0xDFFF)},   // lone low surrogate
        {"a\xFFz", u"a\uFFFDz"},                       // stray byte
        {"a\xC3", u"a\uFFFD"},                         // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong slash
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong, three bytes
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        auto got = utf8ToUtf16(c.in);
        ASSERT_TRUE(got) << c.in;
        EXPECT_EQ(*got, c.out) << c.in;
    }
}

TEST(Utf8ToUtf16, TextWithANulGivesNothing) {
    EXPECT_FALSE(utf8ToUtf16(std::string("a\0b", 3)));
    EXPECT_FALSE(utf8ToUtf16(std::string(1, '\0')));
}

TEST(Utf16ToUtf8, RoundTripsEveryUnitSequenceIncludingUnpairedSurrogates) {
    const std::u16string cases[] = {
        u"", u"Kurmancî", u"دامەزراندن", u"\U0001F600x",
        std::u16string{0xD800},                 // high alone
        std::u16string{0xDC00, u'a'},           // low alone
        std::u16string{0xDC00, 0xD800},         // reversed pair: two unpaired
        std::u16string{u'a', 0xD83D},           // high at the end
        std::u16string{0xD83D, 0xD83D, 0xDE00}, // unpaired high, then a pair
    };
    for (const auto& units : cases) {
        std::string utf8 = utf16ToUtf8(units);
        auto back = utf8ToUtf16(utf8);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, units) << utf8;
    }
    EXPECT_EQ(utf16ToUtf8(std::u16string{0xD800}), "\xED\xA0\x80");
}

TEST(TrimSpace, TrimsUnicodeWhiteSpaceOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"  kmr \r\n", "kmr"},
        {"\xC2\xA0" "bad" "\xE3\x80\x80", "bad"}, // no-break space, ideographic space
        {"\xEF\xBB\xBF" "kmr", "\xEF\xBB\xBF" "kmr"}, // a byte-order mark is not white space
        {"a b", "a b"},
        {" C:\\Apps \\x ", "C:\\Apps \\x"},
    };
    for (auto& [in, want] : cases) EXPECT_EQ(trimSpace(in), want) << in;
}

TEST(EqualFold, ComparesUnderSimpleCaseFolding) {
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"Velmora.exe", "Velmora.exe", true},
        {"VELMORA.EXE", "Velmora.exe", true},
        {"velmora.exe", "Velmora.exe", true},
        {"Velmora.exe ", "Velmora.exe", false},
        {"Velmora (1).exe", "Velmora.exe", false},
        {"Velmora.ex", "Velmora.exe", false},
        {"", "", true},
        {"ÇÎÊ", "çîê", true},
        {"ДОМ", "дом", true},
        {"\xE2\x84\xAA", "k", true}, // Kelvin sign
        {"Straße", "STRASSE", false}, // simple folding keeps ß
        {"ڤێلمۆرا", "ڤێلمۆرا", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.equal) << c.a << " / " << c.b;
    }
}

} // namespace
