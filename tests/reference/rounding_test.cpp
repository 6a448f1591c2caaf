/*
 * Pins rounding to whole numbers and to kopecks, where the tiny error left by binary arithmetic
 * must not push a result to the next step. The ceil and floor checks rest on the same idea as
 * snap, which moves a value only when it lies within noise of a round one. Real excess still
 * counts: 3.0000001 goes up to 4.
 */
#include "ground/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Rounding, CeilWholeIgnoresFloatingPointNoise)
{
    EXPECT_EQ(Rounding::ceilWhole(0.1 + 2.7 + 0.2), 3.0);
    EXPECT_EQ(Rounding::ceilWhole(100 * 1.1), 110.0);
    EXPECT_EQ(Rounding::ceilWhole(3.0), 3.0);
    EXPECT_EQ(Rounding::ceilWhole(3.0000001), 4.0);
    EXPECT_EQ(Rounding::ceilWhole(2.1), 3.0);
    EXPECT_EQ(Rounding::ceilWhole(0.0), 0.0);
    EXPECT_EQ(Rounding::ceilWhole(-2.5), -2.0);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(Rounding::ceilWhole(-0.5)));
}

TEST(Rounding, FloorWholeIgnoresFloatingPointNoise)
{
    EXPECT_EQ(Rounding::floorWhole(0.7 + 0.1 + 0.2 + 2), 3.0); // 2.9999999999999996
    EXPECT_EQ(Rounding::floorWhole(2.99), 2.0);
    EXPECT_EQ(Rounding::floorWhole(-1.2), -2.0);
}

TEST(Rounding, Kopecks)
{
    struct Case {
        double value;
        double ceil;
        double floor;
        double round;
    };
    // Halves round away from zero, 1.005 to 1.01 and -1.005 to -1.01, while ceil and floor follow
    // the number line.
    const Case cases[] = {
        {1.1 * 3, 3.3, 3.3, 3.3}, // 3.3000000000000003
        {0.1 + 0.2, 0.3, 0.3, 0.3}, // 0.30000000000000004
        {1.001, 1.01, 1.0, 1.0},
        {1.005, 1.01, 1.0, 1.01}, // typed half, stored a hair below
        {2.675, 2.68, 2.67, 2.68},
        {19.999, 20.0, 19.99, 20.0},
        {1234567.891, 1234567.9, 1234567.89, 1234567.89},
        {-1.005, -1.0, -1.01, -1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(Rounding::ceilKopecks(c.value), c.ceil);
        EXPECT_DOUBLE_EQ(Rounding::floorKopecks(c.value), c.floor);
        EXPECT_DOUBLE_EQ(Rounding::roundKopecks(c.value), c.round);
    }
}

TEST(Rounding, LargeAmountsKeepTheirNoiseBand)
{
    // Noise grows with the magnitude: a hundred million roubles summed from parts.
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += 10000000.1;
    EXPECT_EQ(Rounding::ceilKopecks(sum), 100000001.0);
    // The band must stay narrow enough at this size that a real half still rounds up.
    EXPECT_EQ(Rounding::ceilWhole(100000000.5), 100000001.0);
}

TEST(Rounding, SnapLeavesOrdinaryValuesAlone)
{
    EXPECT_EQ(Rounding::snap(0.1 + 2.7 + 0.2), 3.0);
    EXPECT_EQ(Rounding::snap(2.5), 2.5);
    EXPECT_EQ(Rounding::snap(1.1 * 3, 2), 3.3);
    EXPECT_EQ(Rounding::snap(1.234, 2), 1.234);
}
