// Which web addresses may leave the app and how often, which stay in its window, and
// which open in a pop-up window of the app, as tables of cases.
#include <gtest/gtest.h>

#include "webaddress.h"

namespace {

TEST(WebAddress, OnlyLowerCaseHttpAndHttps) {
    for (const char* yes : {"https://velmora.example/", "http://x", "https://"}) EXPECT_TRUE(isWebAddress(yes)) << yes;
    for (const char* no : {"HTTP://x", "Https://x", "mailto:a@b", "file:///C:/x", "javascript:alert(1)",
                           "about:blank", "ms-settings:display", " https://x", "https:/x", "httpx://x", ""})
        EXPECT_FALSE(isWebAddress(no)) << no;
}

TEST(WebAddress, HostNames) {
    const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                std::string(61, 'd'); // 253
    for (const std::string& yes : {std::string("velmora.example"), std::string("a"), std::string("x-1.EXAMPLE"),
                                   std::string(63, 'a'), longest})
        EXPECT_TRUE(isHostName(yes)) << yes;
    for (const std::string& no : {std::string(""), std::string("."), std::string("a..b"), std::string(".a"),
                                  std::string("a."), std::string("-a.b"), std::string("a-.b"), std::string("a_b"),
                                  std::string("a b"), std::string("[::1]"), std::string("ب.example"),
                                  std::string(64, 'a'), longest + "d", std::string("*.a")})
        EXPECT_FALSE(isHostName(no)) << no;
}

TEST(WebAddress, HostOfAnHttpsAddress) {
    struct Case { const char* address; std::optional<std::string> host; };
    const Case cases[] = {
        {"https://accounts.velmora.example/signin?x=1", "accounts.velmora.example"},
        {"https://Accounts.Velmora.EXAMPLE", "accounts.velmora.example"},
        {"https://accounts.velmora.example:8443/", "accounts.velmora.example"},
        {"https://accounts.velmora.example./", "accounts.velmora.example"},
        {"https://accounts.velmora.example#top", "accounts.velmora.example"},
        {"https://accounts.velmora.example?next=https://evil.example/", "accounts.velmora.example"},
        // What stands before "@" is a user name, never the host.
        {"https://accounts.velmora.example@evil.example/", "evil.example"},
        {"https://a:b@accounts.velmora.example/", "accounts.velmora.example"},
        // A browser reads "\" as "/": the host ends there.
        {"https://evil.example\\@accounts.velmora.example/", "evil.example"},
        {"http://accounts.velmora.example/", std::nullopt},
        {"HTTPS://accounts.velmora.example/", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://[::1]/", std::nullopt},
        {"https://127.0.0.1/", "127.0.0.1"},
        {"https://accounts%2evelmora.example/", std::nullopt},
        {"https://xn--ngbrx.example/", "xn--ngbrx.example"},
        {"mailto:a@accounts.velmora.example", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(httpsHost(c.address), c.host) << c.address;
}

TEST(WebAddress, PopUpHostsExactOrSubdomains) {
    const char* list = "accounts.velmora.example,*.id.example";
    struct Case { const char* address; bool popup; };
    const Case cases[] = {
        {"https://accounts.velmora.example/signin", true},
        {"https://ACCOUNTS.velmora.example/", true},
        {"https://login.id.example/", true},
        {"https://a.b.id.example/", true},
        {"https://id.example/", false},          // the domain itself is not its subdomain
        {"https://evilid.example/", false},      // nor a name that merely ends the same
        {"https://velmora.example/", false},
        {"https://x.accounts.velmora.example/", false},
        {"https://accounts.velmora.example.evil.example/", false},
        {"https://accounts.velmora.example@evil.example/", false},
        {"http://accounts.velmora.example/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(opensInPopup(c.address, list), c.popup) << c.address;
    // Nothing is listed without a list, and an empty entry lists nothing.
    EXPECT_FALSE(opensInPopup("https://accounts.velmora.example/", ""));
    EXPECT_FALSE(hostListed("velmora.example", ","));
    EXPECT_TRUE(hostListed("velmora.example", ",velmora.example"));
}

// The service's own hosts (the home address's and the site's, each with its subdomains)
// and the pop-up hosts stay in the app's window; every other address leaves it.
TEST(WebAddress, WhatStaysInTheAppsWindow) {
    struct Case { const char* address; bool stays; };
    // Home and site apart, so that each is seen to count on its own.
    const char* home = "https://app.velmora.example/home";
    const char* site = "velmora.site";
    const char* list = "accounts.id.example,*.login.example";
    const Case cases[] = {
        {"https://app.velmora.example/home", true},
        {"https://app.velmora.example/other?x=1#y", true},
        {"https://APP.Velmora.Example:8443/", true},
        {"https://app.velmora.example./", true},
        {"https://cdn.app.velmora.example/", true},  // a subdomain of the home's host
        {"https://a.b.app.velmora.example/", true},
        {"https://velmora.example/", false},         // the home host's parent is not the service's
        {"https://xapp.velmora.example/", false},    // a name that merely ends the same
        {"https://velmora.site/", true},
        {"https://www.velmora.site/pay", true},
        {"https://evilvelmora.site/", false},
        {"https://velmora.site.evil.example/", false},
        {"https://velmora.site@evil.example/", false}, // the host is what follows "@"
        {"https://evil.example\\@velmora.site/", false},
        {"https://accounts.id.example/signin", true},
        {"https://x.accounts.id.example/", false},   // an exact pop-up entry lists no subdomain
        {"https://sso.login.example/", true},
        {"https://login.example/", false},
        // Only https: the service's host over plain http is not the service.
        {"http://app.velmora.example/home", false},
        {"http://velmora.site/", false},
        {"HTTPS://velmora.site/", false},
        {"https://evil.example/", false},
        {"about:blank", false},
        {"data:text/html,<p>hi</p>", false},
        {"file:///C:/windows/win.ini", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(staysInApp(c.address, home, site, list), c.stays) << c.address;
    // With no site host and no pop-up list, the home's host alone; a home that is no https
    // address gives none.
    EXPECT_TRUE(staysInApp("https://app.velmora.example/", home, "", ""));
    EXPECT_FALSE(staysInApp("https://velmora.site/", home, "", ""));
    EXPECT_FALSE(staysInApp("https://app.velmora.example/", "http://app.velmora.example/home", "", ""));
    EXPECT_FALSE(staysInApp("https://x/", "", "", ""));
}

// Opens asked for at the given moments (ms), each with the answer expected: at most three
// in any ten seconds, a refused one not counted.
TEST(WebAddress, AtMostThreeBrowserOpensInTenSeconds) {
    struct Case { const char* what; std::vector<std::pair<uint64_t, bool>> opens; };
    const Case cases[] = {
        {"five at once", {{0, true}, {0, true}, {1, true}, {2, false}, {3, false}}},
        {"the fourth just within ten seconds", {{1000, true}, {2000, true}, {3000, true}, {10999, false}}},
        {"the first ten seconds old when the fourth comes", {{1000, true}, {2000, true}, {3000, true}, {11000, true},
                                                             {11001, false}, {12000, true}}},
        {"refused ones do not hold the window open",
         {{0, true}, {1, true}, {2, true}, {5000, false}, {9999, false}, {10000, true}, {10001, true}, {10002, true},
          {10003, false}}},
        {"spread out, never refused", {{0, true}, {4000, true}, {8000, true}, {12000, true}, {16000, true}}},
        {"far into a long run", {{uint64_t(1) << 40, true}, {(uint64_t(1) << 40) + 1, true},
                                 {(uint64_t(1) << 40) + 2, true}, {(uint64_t(1) << 40) + 3, false}}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> opened;
        for (auto [now, want] : c.opens) EXPECT_EQ(mayOpenInBrowser(opened, now), want) << c.what << " at " << now;
    }
}

} // namespace
