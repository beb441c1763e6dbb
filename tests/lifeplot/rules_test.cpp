// The number rules of the set-up and the selection that key scripts cannot reach (the count
// fields are one cell wide, so "2.5" cannot be typed there).
#include <gtest/gtest.h>

#include "lifeplot.h"

namespace lifeplot {
namespace {

// An accepted value is lowered to the power of ten at or below it: 250 gives 100 and exponent 2.
// Values under 1e-5 are refused, while those above 1e7 are cut to 1e7.
TEST(SetupRules, ScaleStartBecomesAPowerOfTen) {
    struct Case {
        float value;
        bool accepted;
        float start;
        int exponent;
    };
    const Case cases[] = {
        {0.00001f, true, 1e-5f, -5}, {0.000009f, false, 0, 0},
        {0.004f, true, 1e-3f, -3},   {1, true, 1, 0},
        {250, true, 100, 2},         {99999, true, 1e4f, 4},
        {1e7f, true, 1e7f, 7},       {3e9f, true, 1e7f, 7},
        {-1, false, 0, 0},           {0, false, 0, 0},
    };
    for (const Case& c : cases) {
        float start = 0;
        // 99 is no valid result, so an exponent that was never set fails the comparison.
        int exponent = 99;
        EXPECT_EQ(scale_start_of(c.value, start, exponent), c.accepted) << c.value;
        if (!c.accepted) continue;
        EXPECT_EQ(start, c.start) << c.value;
        EXPECT_EQ(exponent, c.exponent) << c.value;
    }
}

// The start exponent plus the decades may reach 8 but not pass it: 3 + 5 fits, 7 + 1.5 = 8.5 does
// not.
TEST(SetupRules, ScaleEndLimitIsInclusive) {
    EXPECT_TRUE(scale_end_fits(3, 5));   // 1000, five decades: 10^8
    EXPECT_FALSE(scale_end_fits(5, 4));  // 10^5, four decades: 10^9
    EXPECT_TRUE(scale_end_fits(7, 1));
    EXPECT_FALSE(scale_end_fits(7, 1.5f));
    EXPECT_TRUE(scale_end_fits(-5, 5));
}

TEST(SelectionRules, CountsAndRounding) {
    EXPECT_EQ(max_parts(2.5f, 'N'), 2) << "halves to the even neighbour";
    EXPECT_EQ(max_parts(3.5f, 'N'), 4);
    EXPECT_EQ(max_parts(1, 'Y'), 0) << "the theoretical line takes the only plot";
    EXPECT_EQ(max_parts(5, 'Y'), 4);

    EXPECT_TRUE(count_accepted(1.5f, 2)) << "compared as read";
    EXPECT_FALSE(count_accepted(1.5f, 1));
    EXPECT_FALSE(count_accepted(0.9f, 5));
    EXPECT_FALSE(count_accepted(1, 0));
    // The fraction is dropped here, yet remaining_after subtracts the count as read and rounds the
    // difference: 5 - 1.5 = 3.5 becomes 4.
    EXPECT_EQ(count_asked(1.5f), 1);
    EXPECT_EQ(count_asked(3), 3);
    EXPECT_EQ(remaining_after(5, 1.5f), 4) << "3.5 rounds to 4";
    EXPECT_EQ(remaining_after(4, 1.5f), 2) << "2.5 rounds to 2";
    EXPECT_EQ(remaining_after(2, 2), 0);
}

}  // namespace
}  // namespace lifeplot
