// Which web addresses may leave the app, and which open in a pop-up window of the app,
// as tables of cases.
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

} // namespace
