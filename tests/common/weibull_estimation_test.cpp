#include "tvx/weibull_estimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tvx {
namespace {

StudyData study(std::vector<float> values, std::string states) {
    return {std::move(values), std::move(states)};
}

TEST(Estimation, SuspensionsRaiseTheAdjustedRanksOfLaterFailures) {
    const Estimate e = estimate(study({10, 20, 30, 40, 50}, "CFFCF"), 0);
    ASSERT_EQ(e.R, 3);
    const float expected[] = {1.2f, 2.4f, 4.2f};
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(e.AdjustedRank[r], expected[r], 1e-5) << "failure " << r + 1;
        EXPECT_NEAR(e.MedianRank[r], (expected[r] - 0.3) / 5.4, 1e-5);
    }
    // The abscissa is the log of the failure's own age, not of the suspended ones.
    EXPECT_NEAR(e.X[0], std::log(20.0), 1e-5);
    EXPECT_NEAR(e.X[2], std::log(50.0), 1e-5);
}

TEST(Estimation, TenFailuresGiveBernardsMedianRanks) {
    StudyData s;
    for (int i = 1; i <= 10; ++i) {
        s.TestValue.push_back(static_cast<float>(100 * i));
        s.ValueState.push_back('F');
    }
    const Estimate e = estimate(s, 0);
    ASSERT_EQ(e.R, 10);
    EXPECT_NEAR(e.MedianRank.front(), 0.0673, 5e-5);
    EXPECT_NEAR(e.MedianRank.back(), 0.9327, 5e-5);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_NEAR(e.AdjustedRank[i - 1], i, 1e-4);
        const double m = (i - 0.3) / 10.4;
        EXPECT_NEAR(e.Y[i - 1], std::log(-std::log(1 - m)), 1e-4);
    }
}

// Six failures at 16, 34, 53, 75, 93 and 120 hours: the textbook fit gives shape 1.43 and
// characteristic life 76.3 hours.
TEST(Estimation, LeastSquaresLineOfAPublishedExample) {
    const Estimate e = estimate(study({16, 34, 53, 75, 93, 120}, "FFFFFF"), 0);
    ASSERT_TRUE(e.has_line);
    EXPECT_NEAR(e.b, 1.42697, 2e-4);
    EXPECT_NEAR(e.a, -6.18628, 1e-3);
    EXPECT_NEAR(std::exp(-e.a / e.b), 76.35, 0.05);
}

TEST(Estimation, MinimumLifeShiftsTheAgesAndStopsAtAValueNotAboveIt) {
    const Estimate shifted = estimate(study({30, 60}, "FF"), 10);
    EXPECT_FALSE(shifted.below_minimum);
    EXPECT_NEAR(shifted.X[0], std::log(20.0), 1e-5);
    EXPECT_NEAR(shifted.X[1], std::log(50.0), 1e-5);

    struct Case {
        std::vector<float> values;
        float minimum;
    };
    const Case stops[] = {
        {{10, 20, 30}, 10},  // equal to the minimum life
        {{20, 5, 30}, 10},   // a later value below it
        {{-3, 20}, 0},       // a negative age
        {{0, 20}, 0},        // a zero age with no minimum life
    };
    for (const Case& c : stops) {
        const Estimate e = estimate(study(c.values, std::string(c.values.size(), 'F')), c.minimum);
        EXPECT_TRUE(e.below_minimum) << c.values[0] << " " << c.minimum;
        EXPECT_FALSE(e.has_line);
    }
    // Suspended items are checked too: every value is read against the minimum life.
    EXPECT_TRUE(estimate(study({5, 20, 30}, "CFF"), 10).below_minimum);
}

// Values are ranked in ascending order of age, whatever order the study stores them in: each
// study gives the ranks, points and line of the same values stored sorted by hand (equal ages
// keep their stored order, NaN ages come last).
TEST(Estimation, StudiesAreRankedInAscendingOrderOfAge) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        StudyData stored, sorted;
    } cases[] = {
        {"ascending", study({10, 20, 30, 40}, "FFFF"), study({10, 20, 30, 40}, "FFFF")},
        {"descending", study({40, 30, 20, 10}, "FFFF"), study({10, 20, 30, 40}, "FFFF")},
        {"shuffled", study({50, 10, 30, 20, 40}, "FCFFC"), study({10, 20, 30, 40, 50}, "CFFCF")},
        {"tie, suspension stored first", study({30, 20, 30, 10}, "CFFF"),
         study({10, 20, 30, 30}, "FFCF")},
        {"tie, failure stored first", study({30, 20, 30, 10}, "FFCF"),
         study({10, 20, 30, 30}, "FFFC")},
        {"suspensions first", study({5, 8, 100, 50, 70}, "CCFFF"),
         study({5, 8, 50, 70, 100}, "CCFFF")},
        {"NaN age", study({nan, 20, 10, 30}, "FFFF"), study({10, 20, 30, nan}, "FFFF")},
    };
    // Bit for bit, so that NaN points compare too.
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Estimate got = estimate(c.stored, 0), want = estimate(c.sorted, 0);
        EXPECT_EQ(got.R, want.R);
        EXPECT_TRUE(same(got.AdjustedRank, want.AdjustedRank));
        EXPECT_TRUE(same(got.MedianRank, want.MedianRank));
        EXPECT_TRUE(same(got.X, want.X));
        EXPECT_TRUE(same(got.Y, want.Y));
        EXPECT_EQ(got.has_line, want.has_line);
        EXPECT_EQ(got.a, want.a);
        EXPECT_EQ(got.b, want.b);
        EXPECT_GT(got.b, 0) << "the fitted line rises";
    }
    // The two ties differ: which of the equal ages is suspended decides the ranks.
    EXPECT_NE(estimate(cases[3].stored, 0).AdjustedRank, estimate(cases[4].stored, 0).AdjustedRank);
}

TEST(Estimation, NoLineWithoutTwoDistinctAges) {
    struct Case {
        const char* what;
        StudyData s;
    };
    const Case cases[] = {
        {"no values", study({}, "")},
        {"only suspensions", study({10, 20, 30}, "CCC")},
        {"one failure", study({10, 20, 30}, "CFC")},
        {"failures at one age", study({40, 40, 40}, "FFF")},
    };
    for (const Case& c : cases) {
        const Estimate e = estimate(c.s, 0);
        EXPECT_FALSE(e.has_line) << c.what;
        EXPECT_FALSE(e.below_minimum) << c.what;
    }
    // The points are still there for the graph.
    EXPECT_EQ(estimate(study({40, 40, 40}, "FFF"), 0).R, 3);
}

TEST(Estimation, UnplottableAgesKeepTheirRankButLeaveTheFit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Ranked as 10, 30, 50, infinity, NaN.
    const Estimate e = estimate(study({10, nan, 30, inf, 50}, "FFFFF"), 0);
    ASSERT_EQ(e.R, 5);
    EXPECT_FALSE(plottable(e.X[3], e.Y[3]));
    EXPECT_FALSE(plottable(e.X[4], e.Y[4]));
    EXPECT_NEAR(e.AdjustedRank[1], 2, 1e-5);
    EXPECT_NEAR(e.AdjustedRank[4], 5, 1e-5);
    ASSERT_TRUE(e.has_line);
    float a = 0, b = 0;
    ASSERT_TRUE(fit_line({e.X[0], e.X[1], e.X[2]}, {e.Y[0], e.Y[1], e.Y[2]}, a, b));
    EXPECT_FLOAT_EQ(e.a, a);
    EXPECT_FLOAT_EQ(e.b, b);
}

TEST(Estimation, TheoreticalLine) {
    float a = 0, b = 0;
    ASSERT_TRUE(theoretical_line(2, 110, 10, a, b));
    EXPECT_FLOAT_EQ(b, 2);
    EXPECT_NEAR(a, -2 * std::log(100.0), 1e-5);
    EXPECT_FALSE(theoretical_line(2, 10, 10, a, b)) << "life equal to the minimum life";
    EXPECT_FALSE(theoretical_line(2, 5, 10, a, b)) << "life below the minimum life";
    EXPECT_FALSE(theoretical_line(0, 100, 0, a, b)) << "slope 0";
    EXPECT_FALSE(theoretical_line(2, std::numeric_limits<float>::quiet_NaN(), 0, a, b));
}

TEST(Estimation, LivesAndCorrelationOfALine) {
    // The line of slope 2 through a characteristic life of 110 above a minimum life of 10.
    float a = 0, b = 0;
    ASSERT_TRUE(theoretical_line(2, 110, 10, a, b));
    EXPECT_NEAR(characteristic_life(a, b, 10), 110, 1e-3);
    EXPECT_NEAR(life_at(1 - std::exp(-1.0f), a, b, 10), 110, 1e-3) << "63.2 % failed";
    EXPECT_NEAR(life_at(0.1f, a, b, 10), 10 + 100 * std::sqrt(-std::log(0.9)), 1e-3) << "B10";

    // Points on a line correlate fully; scattered ones less; a single point or one at every X
    // has no correlation.
    const std::vector<float> x{1, 2, 3, 4};
    EXPECT_NEAR(fit_correlation(x, {3, 5, 7, 9}), 1, 1e-6);
    EXPECT_NEAR(fit_correlation(x, {9, 7, 5, 3}), -1, 1e-6);
    const float scattered = fit_correlation(x, {3, 6, 6, 9});
    EXPECT_GT(scattered, 0.8f);
    EXPECT_LT(scattered, 0.99f);
    EXPECT_TRUE(std::isnan(fit_correlation({1}, {1})));
    EXPECT_TRUE(std::isnan(fit_correlation({2, 2, 2}, {1, 2, 3})));
    // Unplottable points are left out as in the fit.
    EXPECT_NEAR(fit_correlation({1, 2, NAN, 3}, {3, 5, 0, 7}), 1, 1e-6);
}

}  // namespace
}  // namespace tvx
