// Which web addresses may leave the app, as tables of cases.
#include <gtest/gtest.h>

#include "webaddress.h"

namespace {

TEST(WebAddress, OnlyLowerCaseHttpAndHttps) {
    for (const char* yes : {"https://velmora.example/", "http://x", "https://"}) EXPECT_TRUE(isWebAddress(yes)) << yes;
    for (const char* no : {"HTTP://x", "Https://x", "mailto:a@b", "file:///C:/x", "javascript:alert(1)",
                           "about:blank", "ms-settings:display", " https://x", "https:/x", "httpx://x", ""})
        EXPECT_FALSE(isWebAddress(no)) << no;
}

} // namespace
