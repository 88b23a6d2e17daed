// Text conversion, paths, trimming, case folding, quoting and number parsing: the
// windows-free helpers, as tables of cases.
#include <gtest/gtest.h>

#include "strutil.h"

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
    for (const Case& c : cases) EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Paths, JoinAndClean) {
    struct Case { const char* a; const char* b; const char* joined; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local", "Programs", "C:\\Users\\a\\AppData\\Local\\Programs"},
        {"C:\\Users\\a\\", "Velmora", "C:\\Users\\a\\Velmora"},
        {"C:/Users//a/./b/../c", "d", "C:\\Users\\a\\c\\d"},
        {"C:\\", "Velmora", "C:\\Velmora"},
        {"C:\\..\\..", "x", "C:\\x"},
        {"\\\\server\\share", "Velmora", "\\\\server\\share\\Velmora"},
        {"", "AppData\\Local", "AppData\\Local"},
        {"a\\..\\..", "b", "..\\b"},
        {"D:\\Apps", "", "D:\\Apps"},
        {"C:\\Program Files", "Google\\Chrome\\Application\\chrome.exe",
         "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Paths, BaseAndDirectoryNames) {
    struct Case { const char* path; const char* base; const char* dir; };
    const Case cases[] = {
        {"C:\\apps\\Velmora.exe", "Velmora.exe", "C:\\apps"},
        {"C:\\Velmora.exe", "Velmora.exe", "C:\\"},
        {"D:\\Apps\\Velmora\\", "Velmora", "D:\\Apps"},
        {"C:Velmora.exe", "Velmora.exe", "C:"},
        {"Velmora.exe", "Velmora.exe", ""},
        {"\\\\srv\\share\\v.exe", "v.exe", "\\\\srv\\share"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
        EXPECT_EQ(dirName(c.path), c.dir) << c.path;
    }
}

TEST(Paths, AbsoluteAsWindowsPathsGo) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Apps", true}, {"c:/Apps", true}, {"C:\\", true}, {"\\\\server\\share", true},
        {"//server/share", true}, {"\\\\?\\C:\\x", true},
        {"C:", false}, {"C:Apps", false}, {"\\Apps", false}, {"Apps", false}, {"", false},
        {"1:\\x", false},
    };
    for (auto& [path, absolute] : cases) EXPECT_EQ(isAbsolutePath(path), absolute) << path;
}

TEST(QuoteArg, ReadsBackExactlyUnderWindowsRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"--app=https://velmora.example/home", "--app=https://velmora.example/home"},
        {"C:\\Program Files\\x.exe", "\"C:\\Program Files\\x.exe\""},
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir with blank\\", "\"C:\\dir with blank\\\\\""},
        {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
        {"C:\\plain\\path", "C:\\plain\\path"},
    };
    for (auto& [in, want] : cases) EXPECT_EQ(quoteArg(in), want) << in;
}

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
    for (const char* bad : {"", "abc", "NaN", "inf", "1e400", "1.5\n", "1,5", "+-1"})
        EXPECT_FALSE(parseFloat(bad)) << bad;
}

TEST(InstallFolder, TypedTextGivesTheFolderOrNothing) {
    struct Case { std::string typed; std::optional<std::string> folder; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"  D:\\Apps \t", "D:\\Apps\\Velmora"},                 // trimmed before anything else
        {"\xC2\xA0" "D:\\Apps" "\xE3\x80\x80", "D:\\Apps\\Velmora"}, // Unicode blanks too
        {"D:\\Apps\\VELMORA", "D:\\Apps\\VELMORA"},             // any letter case, unchanged
        {"D:\\Apps\\Velmora\\", "D:\\Apps\\Velmora\\"},         // trailing separator kept as typed
        {"D:\\Apps\\velmora//", "D:\\Apps\\velmora//"},
        {"D:\\Apps\\Velmora.old", "D:\\Apps\\Velmora.old\\Velmora"},
        {"D:\\Velmora\\Apps", "D:\\Velmora\\Apps\\Velmora"},    // only the last element counts
        {"D:/Apps/", "D:\\Apps\\Velmora"},                      // joining cleans the path
        {"C:\\", "C:\\Velmora"},
        {"C:/", "C:\\Velmora"},
        {"\\\\server\\share", "\\\\server\\share\\Velmora"},
        {"\\\\server\\share\\Velmora", "\\\\server\\share\\Velmora"},
        {"C:\\My Apps\\کوردی", "C:\\My Apps\\کوردی\\Velmora"},  // blanks inside and other scripts stay
        {"C:\\Apps\\ВЕЛМОРА", "C:\\Apps\\ВЕЛМОРА\\Velmora"},
        {"C:\\a<b|c", "C:\\a<b|c\\Velmora"},                    // left for the system to refuse
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t\r\n", std::nullopt},
        {"C:", std::nullopt},
        {"C:Apps", std::nullopt},
        {"\\Apps", std::nullopt},
        {"/Apps", std::nullopt},
        {"Apps", std::nullopt},
        {"Apps\\Velmora", std::nullopt},
        {"AppData\\Local\\Programs\\Velmora", std::nullopt},
        {"  C:", std::nullopt},
        {"1:\\Apps", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(installFolder(c.typed), c.folder) << "[" << c.typed << "]";
}

TEST(InstallFolder, ProductFolderRuleWithoutTrimming) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\", "C:\\Velmora"},
        {"C:\\Users\\a\\Documents\\VELMORA", "C:\\Users\\a\\Documents\\VELMORA"},
        {"C:\\Users\\a\\Desktop", "C:\\Users\\a\\Desktop\\Velmora"},
        {"C:\\Program Files", "C:\\Program Files\\Velmora"},
    };
    for (auto& [path, folder] : cases) EXPECT_EQ(productFolder(path), folder) << path;
}

TEST(InstallFolder, DefaultFromTheEnvironment) {
    struct Case { const char* local; const char* profile; const char* dir; };
    const Case cases[] = {
        {"C:\\Users\\a\\AppData\\Local", "C:\\Users\\b", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"C:\\Users\\a\\AppData\\Local\\", "", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"C:/Users/a/AppData/Local", "", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "C:\\Users\\a", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "C:\\Users\\a\\", "C:\\Users\\a\\AppData\\Local\\Programs\\Velmora"},
        {"", "", "AppData\\Local\\Programs\\Velmora"},  // relative: the wizard refuses it
        {"D:\\Локальные", "", "D:\\Локальные\\Programs\\Velmora"},
    };
    for (const Case& c : cases) EXPECT_EQ(defaultDirFrom(c.local, c.profile), c.dir) << c.local << "|" << c.profile;
    EXPECT_FALSE(installFolder(defaultDirFrom("", "")));
}

} // namespace
