// The language table against an independent copy of every text (langs.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "lang.h"

namespace {

std::map<std::string, std::string> fixture() {
    std::ifstream f(VELMORA_SOURCE_DIR "/tests/unit/langs.txt", std::ios::binary);
    std::map<std::string, std::string> out;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        std::string value = line.substr(tab + 1);
        for (size_t at; (at = value.find("\\r\\n")) != std::string::npos;) value.replace(at, 4, "\r\n");
        out[line.substr(0, tab)] = value;
    }
    return out;
}

std::map<std::string, std::string> flatten(const Lang& l) {
    const std::pair<const char*, const std::string_view*> fields[] = {
        {"Title", &l.Title}, {"Welcome", &l.Welcome}, {"WelcomeBody", &l.WelcomeBody},
        {"FolderHead", &l.FolderHead}, {"FolderBody", &l.FolderBody}, {"Browse", &l.Browse},
        {"BrowseTitle", &l.BrowseTitle}, {"Desktop", &l.Desktop}, {"Back", &l.Back}, {"Next", &l.Next},
        {"Install", &l.Install}, {"Cancel", &l.Cancel}, {"Finish", &l.Finish},
        {"Installing", &l.Installing}, {"InstallingBody", &l.InstallingBody}, {"DoneHead", &l.DoneHead},
        {"DoneBody", &l.DoneBody}, {"Launch", &l.Launch}, {"CancelAsk", &l.CancelAsk},
        {"ErrFolder", &l.ErrFolder}, {"UninstallAsk", &l.UninstallAsk}, {"UninstallDone", &l.UninstallDone},
        {"OfflineTitle", &l.OfflineTitle}, {"OfflineBody", &l.OfflineBody}, {"OfflineRetry", &l.OfflineRetry},
        {"FolderRunning", &l.FolderRunning}, {"ErrDiskFull", &l.ErrDiskFull}, {"ErrInUse", &l.ErrInUse},
        {"ErrDenied", &l.ErrDenied}, {"ErrOther", &l.ErrOther}, {"UninstallRunning", &l.UninstallRunning},
    };
    std::map<std::string, std::string> out;
    const std::string code(l.Code);
    for (auto& [name, value] : fields) out[code + "." + name] = *value;
    out[code + ".RTL"] = l.RTL ? "1" : "0";
    return out;
}

TEST(Languages, EveryTextMatchesTheFixtureByteForByte) {
    auto want = fixture();
    ASSERT_EQ(want.size(), 3u * 32);
    std::map<std::string, std::string> got;
    // In the chooser's order.
    const char* codes[] = {"ckb", "bad", "kmr"};
    ASSERT_EQ(std::size(langs), std::size(codes));
    for (size_t i = 0; i < std::size(codes); i++) {
        EXPECT_EQ(langs[i].Code, codes[i]);
        ASSERT_EQ(findLang(codes[i]), &langs[i]) << codes[i];
        got.merge(flatten(langs[i]));
    }
    for (auto& [key, value] : want) EXPECT_EQ(got[key], value) << key;
}

TEST(Languages, WelcomeBodyHasOneBlankLineBetweenParagraphs) {
    for (const Lang& l : langs) {
        size_t at = l.WelcomeBody.find("\r\n\r\n");
        ASSERT_NE(at, std::string::npos) << l.Code;
        EXPECT_EQ(l.WelcomeBody.find('\n', at + 4), std::string::npos) << l.Code;
    }
}

TEST(Languages, UnknownCodesGiveTheEmptyRecord) {
    for (const char* code : {"", "KMR", "Ckb", "ckb ", "en", "kmr-Arab", "ck"}) {
        EXPECT_EQ(findLang(code), nullptr) << code;
        Lang l = langFor(code);
        EXPECT_TRUE(l.Code.empty() && l.Title.empty() && l.UninstallDone.empty() && !l.RTL) << code;
    }
    EXPECT_EQ(langFor("bad").Title, langs[1].Title);
    // A code given with its text around it (as read from a file) is found all the same.
    const std::string read = "xbadx";
    EXPECT_EQ(findLang(std::string_view(read).substr(1, 3)), &langs[1]);
}

TEST(Languages, TagsTheServiceIsTold) {
    const std::pair<const char*, const char*> cases[] = {
        {"ckb", "ckb"}, {"bad", "kmr-Arab"}, {"kmr", "kmr"},
        {"", ""}, {"en", ""}, {"KMR", ""}, {"Bad", ""}, {"ckb ", ""}, {"kmr-Arab", ""},
    };
    for (auto& [code, tag] : cases) EXPECT_EQ(languageTag(code), tag) << code;
}

} // namespace
