// Chart points and limits of the short-run charts, from studies held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "statistics.h"

namespace shortrun {
namespace {

// A sample: per characteristic its measurements, or nothing (flag "S").
using Sample = std::vector<std::optional<std::vector<float>>>;

// Short-run chart points and limits are calculated from small studies held in memory and compared
// with values worked out by hand. A Fixture collects products, selected studies, targets and
// samples; build runs BuildChartPoints over them, and limits runs ComputeLimits on the table and
// chart state that build filled, so build has to come first. The in-memory source stands in for
// the study files and counts opens and reads, which lets a test check how often the data was
// fetched. Some tests call make_point, ComputeLimits or the factor tables directly.
class MemorySource : public StudySource {
  public:
    std::map<std::pair<int, int>, std::vector<Sample>> studies;  // (item, study)
    std::vector<std::pair<int, int>> opened;
    long reads = 0;

    // Returns the number of samples. A study no test has filled in is created empty by the map and
    // reports 0.
    long open(const ProductEntry& product, int study) override {
        opened.emplace_back(product.item, study);
        current_ = &studies[{product.item, study}];
        return static_cast<long>(current_->size());
    }
    // A study must be open, since current_ is null before open and after close. The read is
    // counted before the range check, so a request outside the study counts too.
    tvx::SampleRecord read(long sample, int char_count, int sample_size) override {
        ++reads;
        tvx::SampleRecord record;
        record.blocks.resize(static_cast<std::size_t>(char_count));
        // Sample numbers start at 1. Outside the study the caller gets blocks of the right number
        // that hold no values.
        if (sample < 1 || sample > static_cast<long>(current_->size())) return record;
        const Sample& values = (*current_)[static_cast<std::size_t>(sample - 1)];
        for (std::size_t k = 0; k < values.size() && k < record.blocks.size(); ++k) {
            // A characteristic without measurements keeps the block's default flag, while one with
            // measurements is marked 'T' below.
            if (!values[k]) continue;
            record.blocks[k].Flag = 'T';
            for (int j = 0; j < sample_size && j < static_cast<int>(values[k]->size()); ++j)
                record.blocks[k].Measurement[static_cast<std::size_t>(j)] = (*values[k])[j];
        }
        return record;
    }
    void close() override { current_ = nullptr; }

  private:
    // Points into the studies map and owns nothing. Entries of a std::map stay where they are when
    // others are added, so it remains valid while a study is open.
    std::vector<Sample>* current_ = nullptr;
};

ProductEntry product(int item, char letter, int n, const std::string& enabled) {
    ProductEntry e;
    e.product = "PRODUCT " + std::to_string(item);
    e.item = item;
    e.letter = letter;
    e.enabled = enabled;
    e.sample_size = n;
    e.studies_selected = 1;
    return e;
}

// One product, one study (number 1), one characteristic.
struct Fixture {
    // The tables are value-initialised, so a target no test sets is 0.
    ProductEntries products{};
    StudyNumberTable studies{};
    TargetTable xdb_table{}, spread_table{};
    MemorySource source;
    ChartPointTable table;
    std::vector<ChartPoint> points;  // 1 to the point count, from 0
    ChartState chart;
    int count = 0;

    // Without a letter the product takes the next one by position, so the third gets 'C'. Passing
    // a letter lets several entries share it.
    ProductEntry& add(int n, char letter = 0, const std::string& enabled = "Y") {
        ++count;
        products[count] = product(count, letter ? letter : char('A' + count - 1), n, enabled);
        // Study slot 1 selects study number 1. A test with more studies overwrites the row and the
        // selected count.
        studies[count][1] = 1;
        return products[count];
    }
    float& xdb(int p, int k, int s) { return xdb_table[p][k][s]; }
    // Reads as well as writes: for data set methods on the Standardized chart the calculated SD
    // comes back through this table.
    float& spread(int p, int k, int s) { return spread_table[p][k][s]; }
    void samples(int item, int study, std::vector<Sample> s) {
        source.studies[{item, study}] = std::move(s);
    }
    void build(const Method& m) {
        BuildChartPoints(m, {count, products, studies, xdb_table, spread_table}, source, table,
                         chart);
        // The table counts from 1, so it is copied from its second element, and points[0] is the
        // chart's point 1.
        points.assign(table.begin() + 1, table.begin() + 1 + chart.point_count);
    }
    void limits(const Method& m, int n) { ComputeLimits(m, table, n, chart); }
};

// Builds a sample with a single characteristic. The braces make a one-element list out of the
// whole vector of readings.
Sample one(std::vector<float> x) {
    return {x};
}

constexpr float eps = 1e-4f;

// The sample means are 10.1 and 9.9, which lie 0.1 above and below the target of 10, and both
// ranges are 0.4.
TEST(ChartPoints, DeltaExampleWithNominalTargets) {
    Fixture f;
    f.add(5);
    f.xdb(1, 1, 1) = 10.0f;
    f.samples(1, 1,
              {one({10.1f, 10.2f, 9.9f, 10.0f, 10.3f}), one({9.8f, 9.9f, 10.0f, 10.1f, 9.7f})});
    const Method m{1, 1, false};
    f.build(m);
    ASSERT_EQ(f.chart.point_count, 2);
    EXPECT_NEAR(f.points[0].upper, 0.10f, eps);
    EXPECT_NEAR(f.points[1].upper, -0.10f, eps);
    EXPECT_NEAR(f.points[0].lower, 0.4f, eps);
    EXPECT_NEAR(f.points[1].lower, 0.4f, eps);
    EXPECT_EQ(f.points[0].letter, 'A');
    EXPECT_EQ(f.points[0].characteristic_digit, '1');
    EXPECT_EQ(f.points[0].study, "1");
    f.limits(m, 5);
    EXPECT_NEAR(f.chart.upper_cl, 0, eps);
    EXPECT_NEAR(f.chart.lower_cl, 0.4f, eps);
    // A2(5) x Rbar = 0.58 x 0.4 = 0.232 on either side of the centre. The range limit 0.844 is
    // 2.11 x 0.4.
    EXPECT_NEAR(f.chart.upper_ucl, 0.232f, eps);
    EXPECT_NEAR(f.chart.upper_lcl, -0.232f, eps);
    EXPECT_NEAR(f.chart.lower_ucl, 0.844f, eps);
    EXPECT_EQ(f.chart.lower_lcl, 0);
}

TEST(ChartPoints, OnePointByChartAndMethod) {
    struct Case {
        const char* name;
        Method method;
        float mean, range, xdb, spread;
        int n;
        float upper, lower;
    };
    // Short Runs plots (10.2 - 10) / 0.5 = 0.4 and 0.6 / 0.5 = 1.2. Standardized plots (10.1 - 10)
    // x sqrt(4) / 0.2 = 1 and (0.5 / 0.2 - 2.059) / d3 = 0.5011. A data set point keeps its raw
    // mean, because the mean of its run is known only once the run is complete. With zero spread
    // nothing is divided, and the point sits on its centre lines: 0 and 1, or 0 and 0.
    const Case cases[] = {
        {"short runs, entered", {2, 2, false}, 10.2f, 0.6f, 10, 0.5f, 5, 0.4f, 1.2f},
        {"short runs, raw data", {2, 4, false}, 10.2f, 0.6f, 10, 0.5f, 5, 0.4f, 1.2f},
        {"short runs, MVG keeps R", {2, 11, true}, 10.2f, 0.6f, 10, 0.5f, 1, 0.4f, 0.6f},
        {"standardized", {3, 2, false}, 10.1f, 0.5f, 10, 0.2f, 4, 1.0f, 0.5011f},
        {"delta, entered", {1, 2, false}, 10.1f, 0.3f, 10, 9, 5, 0.1f, 0.3f},
        {"data set: left for the runs", {2, 3, false}, 10.1f, 0.3f, 10, 9, 5, 10.1f, 0.3f},
        {"zero spread: centre lines", {2, 2, false}, 10.1f, 0.3f, 10, 0, 5, 0, 1},
        {"zero SD: centre lines", {3, 11, false}, 10.1f, 0.3f, 10, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        ChartPoint p;
        make_point(c.method, c.mean, c.range, c.xdb, c.spread, c.n, p);
        EXPECT_NEAR(p.upper, c.upper, eps) << c.name;
        EXPECT_NEAR(p.lower, c.lower, eps) << c.name;
    }
}

// The first reading has no predecessor, so its moving range is 0. The others are |5 - 3| = 2 and
// |4 - 5| = 1.
TEST(ChartPoints, MovingRangesOfIndividualReadings) {
    Fixture f;
    f.add(1);
    f.samples(1, 1, {one({3}), one({5}), one({4})});
    f.build({1, 1, true});
    ASSERT_EQ(f.points.size(), 3u);
    EXPECT_EQ(f.points[0].lower, 0);
    EXPECT_EQ(f.points[1].lower, 2);
    EXPECT_EQ(f.points[2].lower, 1);
}

TEST(ChartPoints, DataSetRunsAreCentredOnTheirOwnMeans) {
    Fixture f;
    f.add(2, 0, "YY");
    f.samples(1, 1,
              {Sample{std::vector<float>{10, 12}, std::vector<float>{50, 50}},
               Sample{std::vector<float>{12, 14}, std::vector<float>{54, 52}},
               Sample{std::vector<float>{14, 16}, std::nullopt}});
    const Method m{1, 3, false};
    f.build(m);
    // Characteristic 1: means 11, 13, 15 around 13; characteristic 2: 50, 53 around 51.5.
    ASSERT_EQ(f.points.size(), 5u);
    // Points are ordered by characteristic and then by sample: three for the first and two for the
    // second, whose third sample has no measurements.
    const std::vector<float> expected = {-2, 0, 2, -1.5f, 1.5f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(f.points[i].upper, expected[i], eps) << i;
    EXPECT_EQ(f.points[3].characteristic_digit, '2');
    f.limits(m, 2);
    EXPECT_EQ(f.chart.upper_cl, 0);
    // Rbar (2 + 2 + 2 + 0 + 2) / 5 = 1.6; A2(2) = 1.88.
    EXPECT_NEAR(f.chart.upper_ucl, 1.88f * 1.6f, eps);
}

TEST(ChartPoints, DataSetShortRunsAndStandardized) {
    // Two samples of n = 2: (10, 12) and (12, 16); mean of means 12.5, Rbar 3.
    for (const Method m :
         {Method{2, 3, false}, Method{2, 12, false}, Method{3, 3, false}, Method{3, 12, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << m.AnalysisType << " method " << m.TargetMethod);
        Fixture f;
        f.add(2);
        // The nominal target is set in all four rounds, but method 3 must ignore it and centre on
        // the data.
        f.xdb(1, 1, 1) = 12;
        f.samples(1, 1, {one({10, 12}), one({12, 16})});
        f.build(m);
        ASSERT_EQ(f.points.size(), 2u);
        // Method 12 centres on the nominal value while still taking its spread from the data. The
        // first Short Runs point is therefore (11 - 12) / 3 under method 12 and (11 - 12.5) / 3
        // under method 3.
        const float target = m.TargetMethod == 12 ? 12 : 12.5f;
        if (m.AnalysisType == 2) {
            EXPECT_NEAR(f.points[0].upper, (11 - target) / 3, eps);
            EXPECT_NEAR(f.points[1].lower, 4.0f / 3, eps);
        } else {
            // SD of 10, 12, 12, 16: mean 12.5, s = sqrt(19 / 3), c4(4) = 0.94.
            const float sd = std::sqrt(19.0f / 3) / 0.94f;
            // The calculated SD, about 2.677, is also written back to the spread table.
            EXPECT_NEAR(f.spread(1, 1, 1), sd, eps);
            EXPECT_NEAR(f.points[1].upper, (14 - target) * std::sqrt(2.0f) / sd, eps);
            // The range is standardised with the factors for pairs, d2 = 1.128 and d3 = 0.853. A
            // range of 2 is smaller than expected for this SD, so the point is about -0.447.
            EXPECT_NEAR(f.points[0].lower, (2 / sd - 1.128f) / 0.853f, eps);
        }
    }
}

TEST(ChartPoints, RunsWithoutSpreadStayOnTheCentreLines) {
    // One reading of individual data: no moving range, Rbar has no value.
    Fixture f;
    f.add(1);
    f.samples(1, 1, {one({7})});
    f.build({2, 3, true});
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_EQ(f.points[0].upper, 0);
    EXPECT_EQ(f.points[0].lower, 0) << "the first moving range";

    // A standardized group of one value has no SD.
    Fixture g;
    g.add(1);
    g.samples(1, 1, {one({7})});
    g.build({3, 3, false});
    EXPECT_EQ(g.spread(1, 1, 1), 0);
    EXPECT_EQ(g.points[0].upper, 0);
    EXPECT_EQ(g.points[0].lower, 0);
    // One check covers both values, since a NaN or an infinity in either makes the sum non-finite.
    for (const ChartPoint& p : f.points) EXPECT_TRUE(std::isfinite(p.upper + p.lower));
}

TEST(ChartPoints, SampleSizeOutsideTheTablesCountsAsOneReading) {
    // A library record's sample size as stored may be 0 or negative; it reads one measurement.
    Fixture f;
    // The source copies no measurement for a sample size of 0, so the builder has to ask for at
    // least one reading for the values 1 and 3 to arrive.
    f.add(0);
    f.samples(1, 1, {one({1}), one({3})});
    f.build({3, 3, false});
    ASSERT_EQ(f.points.size(), 2u);
    const float sd = std::sqrt(2.0f) / 0.94f;  // values 1 and 3
    EXPECT_NEAR(f.points[1].upper, 1 / sd, eps);
    EXPECT_NEAR(f.points[0].lower, (0 / sd - 1.128f) / 0.853f, eps) << "the pairs' d2, d3";
}

TEST(ChartPoints, RunsOfProductsSharingALetterUseTheirOwnEntry) {
    // Entries 1 and 2 share the letter A; entry 3 has B. Each run takes its product from its
    // first point, not from the letter's position (which would give entry 2 for B).
    Fixture f;
    f.add(2, 'A');
    f.add(4, 'A');
    f.add(2, 'B');
    f.samples(1, 1, {one({1, 3})});
    f.samples(2, 1, {one({5, 5, 5, 5})});
    f.samples(3, 1, {one({2, 2}), one({4, 4})});
    f.build({3, 3, false});
    ASSERT_EQ(f.points.size(), 4u);
    EXPECT_EQ(f.points[1].product, 2);
    // The B run: SD of 2, 2, 4, 4 is sqrt(4 / 3) / 0.94, n = 2, centred on 3.
    const float sd = std::sqrt(4.0f / 3) / 0.94f;
    EXPECT_NEAR(f.points[2].upper, -std::sqrt(2.0f) / sd, eps);
    EXPECT_NEAR(f.points[3].upper, std::sqrt(2.0f) / sd, eps);
    // The A run (two entries in one run) takes entry 1: n = 2, SD of 1 and 3.
    const float sd_a = std::sqrt(2.0f) / 0.94f;
    // The centre is shared by the whole run, (2 + 5) / 2 = 3.5, while the SD comes from entry 1's
    // values 1 and 3 alone.
    EXPECT_NEAR(f.points[0].upper, (2 - 3.5f) * std::sqrt(2.0f) / sd_a, eps);
}

TEST(ChartPoints, SampleRanges) {
    Fixture f;
    ProductEntry& e = f.add(1);
    e.studies_selected = 3;
    // Slots 1 to 3 select studies 1 to 3, and slot 0 is not used.
    f.studies[1] = {0, 1, 2, 3, 0, 0};
    std::vector<Sample> thirty, five;
    for (int i = 1; i <= 30; ++i) thirty.push_back(one({float(i)}));
    for (int i = 1; i <= 5; ++i) five.push_back(one({float(100 + i)}));
    f.samples(1, 1, thirty);
    f.samples(1, 2, five);
    f.samples(1, 3, five);
    // Slot 2: a stored range past the study's end; slot 3: first above last.
    e.range_from = {0, 0, 2, 4, 0, 0};
    e.range_to = {0, 0, 9, 3, 0, 0};
    f.build({1, 3, false});
    EXPECT_EQ(e.range_from, (std::array<int, 6>{0, 6, 2, 4, 0, 0})) << "the last 25 written back";
    EXPECT_EQ(e.range_to, (std::array<int, 6>{0, 30, 9, 3, 0, 0})) << "the stored range kept";
    // Study 1 gives samples 6 to 30, which is 25 points. Study 2 gives samples 2 to 5, because its
    // range is cut at the fifth sample for reading only. Study 3 is opened but gives none.
    ASSERT_EQ(f.points.size(), 25u + 4u);
    EXPECT_EQ(f.points[25].study, "2");
    EXPECT_EQ(f.source.opened.size(), 3u) << "each study opened once";
    EXPECT_EQ(f.source.reads, 25 + 4) << "each sample read once";
}

// A single bad measurement drops the whole sample. Two readings of 3e38 are valid floats, but
// their sum exceeds the float range, so that sample goes as well.
TEST(ChartPoints, SamplesWithoutValidMeasurementsAreLeftOut) {
    Fixture f;
    f.add(2);
    f.samples(1, 1,
              {one({1, 2}), one({NAN, 2}), one({1, INFINITY}), Sample{std::nullopt},
               one({3e38f, 3e38f}), one({4, 6})});
    f.build({1, 3, false});
    ASSERT_EQ(f.points.size(), 2u) << "NaN, infinity, flag S and an overflowing mean";
    EXPECT_NEAR(f.points[0].upper, -1.75f, eps) << "means 1.5 and 5 around 3.25";
    EXPECT_NEAR(f.points[1].upper, 1.75f, eps);
}

TEST(ChartPoints, StopAtFiveHundredPoints) {
    Fixture f;
    // Twenty-five samples of ten characteristics make 250 points per product, so two products
    // reach the limit of 500 and a third goes past it.
    std::vector<Sample> samples(25, Sample(10, std::vector<float>{1}));
    for (int p = 1; p <= 3; ++p) {
        f.add(1, 0, "YYYYYYYYYY");
        f.samples(p, 1, samples);
    }
    f.build({1, 1, false});
    EXPECT_EQ(f.chart.point_count, 500) << "two products of 250 fit exactly";
    EXPECT_TRUE(f.chart.truncated);
    EXPECT_EQ(f.points.back().letter, 'B');
    // The product count still includes the product that got no points.
    EXPECT_EQ(f.chart.product_count, 3);

    Fixture g;
    for (int p = 1; p <= 2; ++p) {
        g.add(1, 0, "YYYYYYYYYY");
        g.samples(p, 1, samples);
    }
    g.build({1, 1, false});
    EXPECT_EQ(g.chart.point_count, 500);
    // The flag reports that points were dropped, not that the table is full.
    EXPECT_FALSE(g.chart.truncated) << "nothing left out";
}

TEST(Limits, ByChartAndKind) {
    struct Case {
        const char* name;
        Method method;
        int n;
        float u_ucl, u_cl, u_lcl, l_ucl, l_cl, l_lcl;
    };
    // Points: uppers 1 and 3, lowers 0 and 2.
    const Case cases[] = {
        {"delta CTL nominal", {1, 1, false}, 3, 2 + 1.02f, 2, 2 - 1.02f, 2.57f, 1, 0},
        {"delta CTL data set", {1, 3, false}, 4, 0.73f, 0, -0.73f, 2.28f, 1, 0},
        {"delta MVG", {1, 2, true}, 1, 2 + 2.66f * 2, 2, 2 - 2.66f * 2, 3.27f * 2, 2, 0},
        {"delta CTL n = 1", {1, 1, false}, 1, 2 + 2.66f, 2, 2 - 2.66f, 3.27f, 1, 0},
        {"delta CTL, stored n = 8 reads 6", {1, 1, false}, 8, 2 + 0.48f, 2, 2 - 0.48f, 2, 1, 0},
        {"short runs CTL", {2, 2, false}, 6, 0.48f, 0, -0.48f, 2.0f, 1, 0},
        {"short runs MVG", {2, 3, true}, 1, 2.66f, 0, -2.66f, 3.27f, 1, 0},
        {"standardized", {3, 4, false}, 5, 3, 0, -3, 3, 0, -3},
    };
    // Point 1 keeps its default lower value of 0, which is the first of the two lowers.
    ChartPointTable points;
    points[1].upper = 1;
    points[2].upper = 3;
    points[2].lower = 2;
    for (const Case& c : cases) {
        ChartState s;
        s.point_count = 2;
        ComputeLimits(c.method, points, c.n, s);
        EXPECT_NEAR(s.upper_ucl, c.u_ucl, eps) << c.name;
        EXPECT_NEAR(s.upper_cl, c.u_cl, eps) << c.name;
        EXPECT_NEAR(s.upper_lcl, c.u_lcl, eps) << c.name;
        EXPECT_NEAR(s.lower_ucl, c.l_ucl, eps) << c.name;
        EXPECT_NEAR(s.lower_cl, c.l_cl, eps) << c.name;
        EXPECT_NEAR(s.lower_lcl, c.l_lcl, eps) << c.name;
    }
}

TEST(Limits, NoPointsAndOneMovingRangeDivideByNothing) {
    for (const Method m : {Method{1, 1, false}, Method{1, 1, true}}) {
        ChartState s;
        ChartPointTable points;
        // A value is stored in the table while the point count is still 0, so the first check
        // shows that the count decides what is used.
        points[1].upper = 4;
        ComputeLimits(m, points, 5, s);
        EXPECT_EQ(s.upper_ucl, 0) << "no points";
        EXPECT_EQ(s.lower_cl, 0);
        // With one point the MVG divisor, the count less one, is 0, and the limits must still come
        // out finite.
        s.point_count = 1;
        ComputeLimits(m, points, 5, s);
        EXPECT_EQ(s.upper_cl, 4);
        EXPECT_TRUE(std::isfinite(s.upper_ucl));
    }
}

TEST(Factors, Tables) {
    EXPECT_EQ(D2D3(4).d2, 2.059f);
    EXPECT_EQ(D2D3(6).d3, 0.848f);
    EXPECT_EQ(D2D3(1).d2, 1.128f) << "sample size 1 takes the pairs' factors";
    EXPECT_EQ(A2(5), 0.58f);
    EXPECT_EQ(D4(2), 3.27f);
    // The last step is open-ended, so 75 and 150 share 0.9975.
    const std::pair<int, float> c4[] = {{2, 0.94f},    {5, 0.94f},    {6, 0.9727f},  {10, 0.9727f},
                                        {11, 0.9754f}, {19, 0.9862f}, {20, 0.9892f}, {49, 0.9949f},
                                        {74, 0.9965f}, {75, 0.9975f}, {150, 0.9975f}};
    for (const auto& [count, value] : c4) EXPECT_EQ(C4(count), value) << count;
}

}  // namespace
}  // namespace shortrun
