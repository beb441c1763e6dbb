// Short-run statistics: every valid sample of every selected product, study slot and enabled
// characteristic becomes one chart point on the common scale of the chosen chart, and the
// limits of the two charts follow from the points.
//
// Flow: BuildChartPoints walks products → study slots (one StudySource open each) →
// characteristics → samples, appending one point per sample (make_point); the data-set methods
// then centre and scale each run (transform_runs); on individual readings the lower values
// become moving ranges (set_moving_ranges). ComputeLimits reads the finished points.
#pragma once

#include <span>

#include "chart_data.h"
#include "tvx/quality_db.h"

namespace shortrun {

// The chart asked for: AnalysisType 1 Delta, 2 Short Runs, 3 Standardized; TargetMethod as
// chosen in the menus; `mvg` for individual readings (DatabaseKind "MVG").
struct Method {
    int AnalysisType = 0;
    int TargetMethod = 0;
    bool mvg = false;
    bool data_set() const { return TargetMethod == 3 || TargetMethod == 12; }
};

// Factor tables by sample size 2 to 6. A sample size outside the tables (individual readings,
// or a "CTL" product of sample size 1) takes the moving-range factors of pairs: A2 2.66
// (E2), D4 3.27, d2 1.128, d3 0.853.
float A2(int n);
float D4(int n);
struct D2D3Factors {
    float d2, d3;
};
D2D3Factors D2D3(int n);
// c4 by the number of values.
float C4(int count);

// The data-set SD of a group's measurements: the sample standard deviation over c4(N).
// Fewer than two values have no spread: 0.
float data_set_sd(std::span<const float> values);

// The study files behind BuildChartPoints, one study at a time.
class StudySource {
  public:
    virtual ~StudySource() = default;
    // Opens study `study` of the product; returns its number of samples.
    virtual long open(const ProductEntry& product, int study) = 0;
    // Sample `sample` (from 1) of the open study, `char_count` blocks of `sample_size`.
    virtual tvx::SampleRecord read(long sample, int char_count, int sample_size) = 0;
    virtual void close() = 0;
};

// The state BuildChartPoints reads and writes.
struct Selection {
    int ProductCount = 0;
    ProductEntries& ProductTable;
    const StudyNumberTable& StudyNumbers;
    const TargetTable& XdbTable;
    TargetTable& SpreadTable;
};

// Fills points 1 to the point count, and the point count, product count and `truncated` of
// `chart`. Writes the default sample range (the last 25 samples) into slots that never had
// one, and on the Standardized chart with a data-set method the SD of every group into
// SpreadTable.
void BuildChartPoints(const Method& method, Selection selection, StudySource& source,
                      ChartPointTable& points, ChartState& chart);

// One sample's point before any run step, by chart and method (x̄ and R of the sample; Xdb and
// S the targets of its product, characteristic and slot; n the sample size).
void make_point(const Method& method, float mean, float range, float xdb, float spread, int n,
                ChartPoint& point);
// The data-set methods: every run of points sharing letter, study digit and characteristic
// digit is centred on its own mean (or its nominal Xdb) and scaled by its own spread.
void transform_runs(const Method& method, const ProductEntries& products, const TargetTable& xdb,
                    const TargetTable& spread, std::span<ChartPoint> points);
// Individual readings: lower value 0 for the first point, then |upper(i) - upper(i - 1)|.
void set_moving_ranges(std::span<ChartPoint> points);

// The six limits of `chart` from its points 1 to the point count; n is the sample size of the
// first product.
void ComputeLimits(const Method& method, const ChartPointTable& points, int n, ChartState& chart);

}  // namespace shortrun
