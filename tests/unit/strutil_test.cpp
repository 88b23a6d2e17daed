#include "strutil.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { EXPECT_EQ(cleanPath("a\\b"), "a\\b"); }
