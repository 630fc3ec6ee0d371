/*
 * Samples Random from a fixed seed to check range bounds, vector lengths and repeatable sequences.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

using namespace ash;

TEST(RandomTest, RangesKeepTheirBoundsAndSeedsRepeat) {
    Random::InitState(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "integer ranges exclude the upper bound";
        float f = Random::Range(2.0f, 4.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 4.0f);
        sawLow |= n == 0;
        sawHigh |= n == 2;
        ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0001f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty integer range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    float a = Random::value();
    int b = Random::Range(0, 1000);
    // Reseeding replays the sequence, so the calls below must repeat the same order and arguments.
    Random::InitState(42);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
}
