/*
 * Checks the three ways CDisplayPrecision picks a number of decimals: from a unit, from a value's
 * size, and from a size together with a wanted number of digits. The default-constructed object is
 * const throughout, so no call can depend on an earlier one through ordinary members.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/DisplayPrecision.h"

TEST(DisplayPrecision, DecimalsByUnit_Table)
{
    struct Case {
        int family, unit, expected;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 4},  {0, 3, 3},  {0, 4, 3}, {0, 5, 0}, {0, 6, 0}, {0, 7, 2},
                          {0, 8, 0}, {0, 9, 1}, {0, 10, 1}, {0, -1, 1}, {1, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 3, 2},
                          {1, 4, 3}, {1, 5, 1}, {2, 0, 2},  {2, 1, 2},  {2, 2, 1}, {2, 3, 1}, {2, 4, 1}, {3, 0, 1},
                          {4, 1, 1}, {5, 0, 5}, {5, 99, 5}, {6, 0, 1},  {7, 0, 1}, {-1, 2, 1}};
    const CDisplayPrecision p;
    for (const Case& c : cases) {
        // The cast turns -1 into the largest DWORD, which must give the fallback of 1.
        EXPECT_EQ(p.DecimalsByUnit(static_cast<DWORD>(c.family), static_cast<DWORD>(c.unit)), c.expected)
            << c.family << "," << c.unit;
    }
}

TEST(DisplayPrecision, DecimalsForValue_Table)
{
    struct Case {
        double value;
        int expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Finite nonzero results match 5 - floor(log10(|value|)), held to 0 through 127: 0.01 gives 5
    // + 2 = 7.
    const Case cases[] = {{0.0, 5},  {9.99, 5},         {10.0, 4},      {-12.3, 4}, {0.5, 6},
                          {0.01, 7}, {123456.0, 0},     {2000000.0, 0}, {1e300, 0}, {inf, 0},
                          {-inf, 0}, {std::nan(""), 5}, {1e-300, 127}};
    const CDisplayPrecision p;
    for (const Case& c : cases) {
        EXPECT_EQ(p.DecimalsForValue(c.value), c.expected) << c.value;
    }
}

TEST(DisplayPrecision, DecimalsByMagnitude_Table)
{
    const CDisplayPrecision p;
    EXPECT_EQ(p.DecimalsByMagnitude(50.0f, 4), 2);
    EXPECT_EQ(p.DecimalsByMagnitude(100.0f, 4), 1);
    EXPECT_EQ(p.DecimalsByMagnitude(1.0f, 4), 3);
    EXPECT_EQ(p.DecimalsByMagnitude(0.05f, 4), 5);
    // Zero and negatives share one answer; the sign is not dropped as in DecimalsForValue.
    EXPECT_EQ(p.DecimalsByMagnitude(0.0f, 4), 7);
    EXPECT_EQ(p.DecimalsByMagnitude(-5.0f, 4), 7);
}
