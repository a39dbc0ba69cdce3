/*
 * Expects str() to return the same pointer for equal text.
 */
#include <gtest/gtest.h>
#include "platform/Values.h"
TEST(Smoke, Builds) { EXPECT_EQ(platform::str("a"), platform::str("a")); }
