// The control chart routines: definitions, the window and series, limits, capability figures
// and the zone tests, over tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tvx/control_chart.h"

namespace {

using tvx::NotSetMarker;

// A sample with one block per characteristic; `values[c]` empty means no data ("S").
tvx::SampleRecord sample(const std::vector<std::vector<float>>& values) {
    tvx::SampleRecord s;
    for (const auto& v : values) {
        tvx::CharacteristicBlock b;
        b.Flag = v.empty() ? 'S' : 'T';
        b.Measurement.fill(NotSetMarker);
        for (std::size_t k = 0; k < v.size(); ++k) b.Measurement[k] = v[k];
        s.blocks.push_back(b);
    }
    return s;
}

std::vector<tvx::SampleRecord> individuals(const std::vector<float>& xs) {
    std::vector<tvx::SampleRecord> w;
    for (float x : xs) w.push_back(sample({{x}}));
    return w;
}

TEST(ChartDefinition, SpecificationLimitRules) {
    const float X = NotSetMarker;
    struct Case {
        float nominal, plus, minus, ls, us;
    } cases[] = {
        {10, 0.5f, X, 10, 10.5f},  // the missing minus enters as the marker
        {X, 12, 8, 8, 12},
        {X, 12, X, X, 12},
        {X, X, 8, 8, X},
        {X, X, X, X, X},
        {10, 0.5f, 0.25f, 9.75f, 10.5f},
    };
    for (const Case& c : cases) {
        const tvx::SpecificationLimits l = tvx::specification_limits(c.nominal, c.plus, c.minus);
        EXPECT_EQ(l.LS, c.ls) << c.nominal << " " << c.plus << " " << c.minus;
        EXPECT_EQ(l.US, c.us) << c.nominal << " " << c.plus << " " << c.minus;
    }
    // Nominal 10 with plus 0.5 and no minus: LS is 10 to single precision.
    EXPECT_EQ(tvx::specification_limits(10, 0.5f, X).LS, 10.0f);
}

TEST(ChartDefinition, Templates) {
    EXPECT_EQ(tvx::value_template(2, 3), "###.### ");
    EXPECT_EQ(tvx::value_template(5, 4), "######.#");
    EXPECT_EQ(tvx::value_template(0, 0), "#.      ");
    EXPECT_EQ(tvx::value_template(-9, 30000), ".#######");
    EXPECT_EQ(tvx::axis_template(2, 3), "###.####");
    EXPECT_EQ(tvx::one_more_decimal("###.##  "), "###.###");
    EXPECT_EQ(tvx::one_more_decimal("########"), "########.#");

    struct Case {
        float sigma;
        const char* expected;
    } sigmas[] = {
        {0.0123f, "##.######"},
        {123.4f, "####.####"},
        {12345678, "#.##^^^^"},
        {0, "##.######"},
        {-5, "##.######"},
        {1234567, "########"},
        {std::numeric_limits<float>::quiet_NaN(), "#.##^^^^"},
    };
    for (const Case& c : sigmas) EXPECT_EQ(tvx::SigmaTemplate(c.sigma, 8), c.expected) << c.sigma;
}

TEST(ChartDefinition, FromTheCharacteristicRecord) {
    tvx::CharacteristicRecord r;
    r.CharName = "BORE DIAMETER  ";
    r.CharDescription = "MM        ";
    r.Nominal = 47;
    r.PlusTolerance = 0.025f;
    r.MinusTolerance = 0.025f;
    r.DigitsLeft = 2;
    r.DecimalPlaces = 3;
    r.StoredValues = {1, 2, 46.99f, 47.01f, 0.02f, 6, 7};
    const tvx::ChartDefinition d = tvx::chart_definition(r);
    EXPECT_EQ(d.name, r.CharName);
    EXPECT_EQ(d.spec_lcl_x, 46.99f);
    EXPECT_EQ(d.spec_ucl_x, 47.01f);
    EXPECT_EQ(d.spec_ucl_r, 0.02f);
    EXPECT_EQ(d.spec.LS, 47 - 0.025f);
    EXPECT_EQ(d.value_template, "###.### ");
}

TEST(ChartSeries, WindowOfTheNewest25) {
    struct Case {
        long samples, first, last;
    } cases[] = {{40, 16, 40}, {10, 1, 10}, {25, 1, 25}, {26, 2, 26}, {0, 1, 0}, {-3, 1, 0}};
    for (const Case& c : cases) {
        const tvx::SampleWindow w = tvx::sample_window(c.samples);
        EXPECT_EQ(w.first, c.first) << c.samples;
        EXPECT_EQ(w.last, c.last) << c.samples;
    }
}

TEST(ChartSeries, SubgroupsSkipSamplesWithoutData) {
    const std::vector<tvx::SampleRecord> w = {
        sample({{1, 2, 3}, {5, 5, 8}}),
        sample({{2, 2, 2}, {}}),
        sample({{4, 0, 2}, {1, 2, 3}}),
    };
    const tvx::ChartSeries one = tvx::chart_series(w, 1, 3);
    ASSERT_EQ(one.count, 3);
    EXPECT_EQ(one.points[0], 2);
    EXPECT_EQ(one.spreads[0], 2);
    EXPECT_EQ(one.spreads[1], 0);
    EXPECT_EQ(one.spreads[2], 4);
    EXPECT_EQ(one.sum, 18);
    // Mean 2; deviations 1,0,1, 0,0,0, 4,4,0.
    EXPECT_EQ(one.squared_deviations, 10);
    EXPECT_FALSE(one.unreadable);

    const tvx::ChartSeries two = tvx::chart_series(w, 2, 3);
    ASSERT_EQ(two.count, 2);
    EXPECT_EQ(two.points[0], 6);
    EXPECT_EQ(two.points[1], 2);
    EXPECT_EQ(two.spreads[1], 2);
    // A characteristic past the blocks of the record has no data.
    EXPECT_EQ(tvx::chart_series(w, 3, 3).count, 0);
    EXPECT_EQ(tvx::chart_series(w, 0, 3).count, 0);
}

TEST(ChartSeries, MovingRangesAndUnreadableReadings) {
    const tvx::ChartSeries s = tvx::chart_series(individuals({5, 7, 4}), 1, 1);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.spreads[0], 0);
    EXPECT_EQ(s.spreads[1], 2);
    EXPECT_EQ(s.spreads[2], 3);

    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f}) {
        const tvx::ChartSeries b = tvx::chart_series(individuals({5, bad, 3e38f}), 1, 1);
        EXPECT_TRUE(b.unreadable) << bad;
    }
    // More than a window's samples: only the newest 25 count.
    std::vector<float> many(30, 1.0f);
    many[29] = 2;
    const tvx::ChartSeries m = tvx::chart_series(individuals(many), 1, 1);
    EXPECT_EQ(m.count, 25);
    EXPECT_EQ(m.points[24], 2);
}

TEST(ControlLimits, ComputedAndFromTheRecord) {
    tvx::ChartDefinition calc;
    {
        const tvx::ChartSeries s = tvx::chart_series(individuals({5, 7, 4}), 1, 1);
        const tvx::ControlLimitSet l = tvx::ControlLimits(calc, s, 1);
        EXPECT_EQ(l.source, tvx::LimitSource::calc);
        const float r_bar = 2.5f, x_bar = 16.0f / 3;
        EXPECT_FLOAT_EQ(l.lcl_x, x_bar - 2.66f * r_bar);
        EXPECT_FLOAT_EQ(l.ucl_x, x_bar + 2.66f * r_bar);
        EXPECT_EQ(l.lcl_r, 0);
        EXPECT_FLOAT_EQ(l.ucl_r, 3.27f * r_bar);
        EXPECT_FLOAT_EQ(l.centre_r, r_bar);
        EXPECT_FLOAT_EQ(l.centre_x, x_bar);
    }
    {
        // n = 5, ranges 0.01 and 0.03: R-bar 0.02.
        const std::vector<tvx::SampleRecord> w = {sample({{1, 1.01f, 1, 1, 1}}),
                                                  sample({{1, 1.03f, 1, 1, 1}})};
        const tvx::ControlLimitSet l = tvx::ControlLimits(calc, tvx::chart_series(w, 1, 5), 5);
        EXPECT_NEAR(l.ucl_r, 0.0422f, 1e-6);
        EXPECT_NEAR(l.centre_r, 0.02f, 1e-6);
    }
    tvx::ChartDefinition spec;
    spec.spec_lcl_x = 9;
    spec.spec_ucl_x = 12;
    spec.spec_ucl_r = 0.0422f;
    const tvx::ControlLimitSet l =
        tvx::ControlLimits(spec, tvx::chart_series(individuals({1, 2}), 1, 5), 5);
    EXPECT_EQ(l.source, tvx::LimitSource::spec);
    EXPECT_EQ(l.lcl_x, 9);
    EXPECT_EQ(l.ucl_x, 12);
    EXPECT_EQ(l.centre_x, 10.5f);
    EXPECT_EQ(l.ucl_r, 0.0422f);
    EXPECT_NEAR(l.centre_r, 0.02f, 1e-6);
    EXPECT_TRUE(l.has_spread());
    // No spread at all: the limits coincide.
    EXPECT_FALSE(
        tvx::ControlLimits(calc, tvx::chart_series(individuals({3, 3, 3}), 1, 1), 1).has_spread());
}

TEST(Capability, MeanAndSigmaOfEveryMeasurement) {
    const std::vector<tvx::SampleRecord> w = {sample({{1, 2, 3}}), sample({{3, 4, 5}})};
    const tvx::Capability c = tvx::CapabilityFigures(tvx::chart_series(w, 1, 3), 3);
    EXPECT_EQ(c.mean, 3);
    EXPECT_FLOAT_EQ(c.sigma, std::sqrt(10.0f / 5));
}

// Points in sigmas around a centre of 0 with limits -3 and 3.
int zone_result(const std::vector<float>& points, int count = -2) {
    return tvx::ZoneTest(-3, 3, count == -2 ? static_cast<int>(points.size()) : count, points);
}

TEST(ZoneTest, ZoneIndexes) {
    struct Case {
        float z;
        int index;
    } cases[] = {{0, 0},
                 {0.5f, 1},
                 {-0.5f, -1},
                 {1, 2},
                 {-1, -2},
                 {1.9f, 2},
                 {2, 3},
                 {-2.5f, -3},
                 {3, 4},
                 {-3, -4},
                 {7.5f, 4},
                 {-1e30f, -4},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(tvx::zone_index(c.z, 0, 1), c.index) << c.z;
}

TEST(ZoneTest, EveryRuleAndItsMessage) {
    struct Case {
        std::vector<float> points;
        int result;
        const char* first;
    } cases[] = {
        {{0.3f, -0.4f, 0.5f, -0.3f, 0.4f, -0.5f, 0.3f, -0.4f}, 0, ""},
        {{0.3f, -0.4f, 0.5f, -0.3f, 0.4f, -0.5f, 0.3f, -3.4f}, 1, "POINT OUTSIDE"},
        {{0.3f, -0.4f, 0.5f, -0.3f, 0.4f, -0.5f, 0.3f, 3.5f}, 2, "POINT OUTSIDE"},
        {{0.3f, -0.4f, 0.5f, -0.3f, 0.4f, -2.5f, 0.3f, -2.4f}, 3, "2 OUT OF 3 IN"},
        {{0.5f, 2.5f, -0.5f, 2.5f}, 4, "2 OUT OF 3 IN"},  // zone indexes +1, +3, -1, +3
        {{0.3f, -0.4f, 0.5f, -1.5f, -1.3f, 0.4f, -1.6f, -1.2f}, 5, "4 OUT OF 5 IN"},
        {{0.3f, -0.4f, -0.5f, 1.5f, 1.3f, -0.4f, 1.6f, 1.2f}, 6, "4 OUT OF 5 IN"},
        {{0.4f, -0.3f, -0.5f, -0.2f, -0.6f, -0.4f, -0.3f, -0.5f}, 7, "7 ON SAME SIDE"},
        {{-0.4f, 0.3f, 0.5f, 0.2f, 0.6f, 0.4f, 0.3f, 0.5f}, 8, "7 ON SAME SIDE"},
        {{0.9f, 0.7f, 0.5f, 0.3f, -0.3f, -0.5f, -0.7f, -0.9f}, 9, "7 POINTS IN"},
        {{-0.9f, -0.7f, -0.5f, -0.3f, 0.3f, 0.5f, 0.7f, 0.9f}, 10, "7 POINTS IN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zone_result(c.points), c.result) << "rule " << c.result;
        EXPECT_STREQ(tvx::zone_message(c.result).first, c.first);
    }
    EXPECT_STREQ(tvx::zone_message(4).second, "ZONE A (RED)");
    EXPECT_STREQ(tvx::zone_message(6).second, "ZONE B (YELLOW)");
    EXPECT_STREQ(tvx::zone_message(8).second, "OF CENTRE LINE");
    EXPECT_STREQ(tvx::zone_message(10).second, "A TREND");
    EXPECT_STREQ(tvx::zone_message(-1).first, "INSUFFICIENT");
    EXPECT_STREQ(tvx::zone_message(-1).second, "DATA");
}

TEST(ZoneTest, Boundaries) {
    // The newest point exactly on the UCL (limits 9 and 12, both exact in single precision).
    EXPECT_EQ(tvx::ZoneTest(9, 12, 2, std::vector<float>{10.5f, 12}), 2);
    EXPECT_EQ(tvx::ZoneTest(9, 12, 2, std::vector<float>{10.5f, 9}), 1);
    // Seven above the centre line and the eighth-newest below.
    EXPECT_EQ(zone_result({-0.5f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.2f, 0.3f}), 8);
    // Eight rising strictly in zone C above the centre: the same-side rule comes first.
    EXPECT_EQ(zone_result({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}), 8);
    // The trend needs eight points: seven rising across the centre line are not enough.
    EXPECT_EQ(zone_result({-0.9f, -0.6f, -0.3f, 0.1f, 0.3f, 0.6f, 0.9f}), 0);
    EXPECT_EQ(zone_result({-1.2f, -0.9f, -0.6f, -0.3f, 0.1f, 0.3f, 0.6f, 0.9f}), 10);
    // Equal neighbours break the trend both ways.
    EXPECT_EQ(zone_result({-0.9f, -0.7f, -0.5f, -0.5f, 0.3f, 0.5f, 0.7f, 0.9f}), 0);
    // A point beyond a limit that is not the newest counts toward 2 of 3 only.
    EXPECT_EQ(zone_result({0.1f, 3.5f, 0.2f}), 0);
    EXPECT_EQ(zone_result({0.1f, 3.5f, 2.2f}), 4);
    // A point on the centre line is on neither side.
    EXPECT_EQ(zone_result({0.1f, 0.2f, 0.3f, 0, 0.2f, 0.1f, 0.2f}), 0);
    // With two points only the limit rule is tried.
    EXPECT_EQ(zone_result({2.5f, 2.5f}), 0);
    // Count -1: too few points for computed limits.
    EXPECT_EQ(zone_result({4, 4, 4}, -1), -1);
    // Only the newest `count` points are looked at.
    EXPECT_EQ(zone_result({0.1f, 3.5f, 0.2f}, 2), 2);
    // Limits without a spread leave no zones to test.
    EXPECT_EQ(tvx::ZoneTest(5, 5, 8, std::vector<float>(8, 9.0f)), 0);
    EXPECT_EQ(tvx::ZoneTest(6, 5, 3, std::vector<float>(3, 9.0f)), 0);
}

}  // namespace
