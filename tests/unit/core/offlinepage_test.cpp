// The app's own page for an unreachable service: its language, texts and host, its one
// way back to the app, and that neither a text nor the host can add markup or load anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>

#include "lang.h"
#include "offlinepage.h"

namespace {

size_t count(std::string_view page, std::string_view what) {
    size_t n = 0;
    for (size_t at = page.find(what); at != std::string_view::npos; at = page.find(what, at + 1)) n++;
    return n;
}

// Shortest forms only, no surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            const unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// The directives of the page's security policy, each as it is written.
std::set<std::string> policy(std::string_view page) {
    const std::string_view head = "http-equiv=\"Content-Security-Policy\" content=\"";
    size_t at = page.find(head);
    if (at == std::string_view::npos) return {};
    at += head.size();
    std::string_view content = page.substr(at, page.find('"', at) - at);
    std::set<std::string> out;
    while (!content.empty()) {
        size_t end = std::min(content.find(';'), content.size());
        std::string_view d = content.substr(0, end);
        while (!d.empty() && d.front() == ' ') d.remove_prefix(1);
        out.emplace(d);
        content.remove_prefix(std::min(end + 1, content.size()));
    }
    return out;
}

TEST(OfflinePage, ShowsTheLanguagesTextsAndHost) {
    struct Case { const char* code; const char* html; };
    const Case cases[] = {
        {"ckb", "<html lang=\"ckb\" dir=\"rtl\">"},
        {"bad", "<html lang=\"kmr-Arab\" dir=\"rtl\">"},
        {"kmr", "<html lang=\"kmr\" dir=\"ltr\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Lang& l = *findLang(c.code);
        const std::string page = offlinePage(l, "velmora.example");
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_EQ(count(page, "<html"), 1u);
        EXPECT_NE(page.find(c.html), std::string::npos);
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(page.find("<title>" + std::string(l.OfflineTitle) + "</title>"), std::string::npos);
        EXPECT_NE(page.find(">" + std::string(l.OfflineBody) + "<"), std::string::npos);
        // The host isolated from the text around it, which may run right to left.
        EXPECT_NE(page.find("<bdi>velmora.example</bdi>"), std::string::npos);
        EXPECT_EQ(count(page, "<button"), 1u);
        const size_t button = page.find("<button");
        EXPECT_EQ(page.find(">" + std::string(l.OfflineRetry) + "</button>"), page.find('>', button));
        EXPECT_TRUE(validUtf8(page));
    }
}

TEST(OfflinePage, TheButtonPostsTheRetryMessageWhenTheRuntimeIsThere) {
    EXPECT_STREQ(retryMessage, "retry");
    const std::string page = offlinePage(*findLang("kmr"), "velmora.example");
    EXPECT_EQ(count(page, "<script>"), 1u);
    EXPECT_NE(page.find("window.chrome&&chrome.webview&&chrome.webview.postMessage(\"retry\")"), std::string::npos);
    // The handler belongs to the page's one button.
    EXPECT_NE(page.find("<button id=\"r\""), std::string::npos);
    EXPECT_NE(page.find("getElementById(\"r\").onclick"), std::string::npos);
}

TEST(OfflinePage, LoadsNothing) {
    for (const char* code : {"ckb", "bad", "kmr"}) {
        SCOPED_TRACE(code);
        const std::string page = offlinePage(*findLang(code), "velmora.example");
        // Inline style and script only; nothing else, from anywhere.
        EXPECT_EQ(policy(page), (std::set<std::string>{"default-src 'none'", "style-src 'unsafe-inline'",
                                                       "script-src 'unsafe-inline'"}));
        std::string lower = page;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(tolower(c)); });
        // "http" only in the policy's http-equiv.
        EXPECT_EQ(count(lower, "http"), count(lower, "http-equiv"));
        for (const char* loads : {"src=", "href", "url(", "@import", "//", "<link", "<img", "<iframe", "<object",
                                  "<embed", "fetch(", "xmlhttprequest", "websocket"})
            EXPECT_EQ(lower.find(loads), std::string::npos) << loads;
    }
}

TEST(OfflinePage, NoTextOrHostAddsMarkup) {
    const std::string hostile = "a\"><script>x</script>&amp;'";
    const std::string escaped = "a&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;amp;&#39;";
    const Lang plain = *findLang("kmr");
    const std::string reference = offlinePage(plain, "velmora.example");
    struct Case { const char* where; std::string_view Lang::*field; };
    const Case cases[] = {
        {"host", nullptr},
        {"title", &Lang::OfflineTitle},
        {"body", &Lang::OfflineBody},
        {"button", &Lang::OfflineRetry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Lang l = plain;
        if (c.field) l.*c.field = hostile;
        const std::string page = offlinePage(l, c.field ? "velmora.example" : hostile);
        EXPECT_EQ(page.find(hostile), std::string::npos);
        EXPECT_NE(page.find(escaped), std::string::npos);
        // Every tag, attribute value and script string of the page is still the page's own.
        for (char ch : {'<', '>', '"', '\''})
            EXPECT_EQ(std::count(page.begin(), page.end(), ch), std::count(reference.begin(), reference.end(), ch))
                << ch;
    }
}

} // namespace
