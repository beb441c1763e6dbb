// Chart points and control limits of the short-run charts.
#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace shortrun {

namespace {

// Turns the samples of the selected studies into points on a common scale and works out the limits
// that fit that scale. BuildChartPoints reads each study slot once and appends points by product,
// slot and characteristic, which keeps related points adjacent. Targets known beforehand are
// applied as a point is made; targets taken from the data need whole runs, so those points are
// rescaled after reading. ComputeLimits comes last, as it relies on the finished points and on the
// point_count stored with them.
constexpr float E2 = 2.66f;        // moving-range factor of the mean chart
constexpr float D4_pairs = 3.27f;  // D4(2), the moving-range chart's upper limit factor

// A table index from a 1-based number.
std::size_t ix(int number) {
    // Converts the type without shifting the number, since entry 0 of the tables is unused. For
    // arrays that count from 0, such as the blocks of a sample, callers pass k - 1.
    return static_cast<std::size_t>(number);
}

bool in_table(int n) {
    // The factor tables hold five entries, for n = 2 to 6, and are indexed by n - 2. Widening this
    // range means extending each of them.
    return n >= 2 && n <= 6;
}

}  // namespace

float A2(int n) {
    constexpr float table[] = {1.88f, 1.02f, 0.73f, 0.58f, 0.48f};
    // For n = 5 this is table[3], 0.58. A size outside the table, such as 1, falls back to the
    // moving-range factor.
    return in_table(n) ? table[n - 2] : E2;
}

float D4(int n) {
    constexpr float table[] = {3.27f, 2.57f, 2.28f, 2.11f, 2.00f};
    return in_table(n) ? table[n - 2] : D4_pairs;
}

D2D3Factors D2D3(int n) {
    constexpr D2D3Factors table[] = {
        {1.128f, 0.853f}, {1.693f, 0.888f}, {2.059f, 0.880f}, {2.326f, 0.864f}, {2.534f, 0.848f}};
    // Sizes outside the table use the factors for n = 2, because a single reading is judged by the
    // moving range of two.
    return table[in_table(n) ? n - 2 : 0];
}

float C4(int count) {
    if (count <= 5) return 0.94f;
    if (count <= 10) return 0.9727f;
    constexpr float by_count[] = {0.9754f, 0.9776f, 0.9794f, 0.9810f, 0.9823f,
                                  0.9835f, 0.9845f, 0.9854f, 0.9862f};  // 11 to 19
    // The index is valid because counts up to 10 have already returned: 11 reads entry 0 and 19
    // reads entry 8.
    if (count <= 19) return by_count[count - 11];
    if (count <= 24) return 0.9892f;
    if (count <= 29) return 0.9915f;
    if (count <= 34) return 0.9927f;
    if (count <= 39) return 0.9936f;
    if (count <= 49) return 0.9949f;
    if (count <= 74) return 0.9965f;
    return 0.9975f;
}

float data_set_sd(std::span<const float> values) {
    const int count = static_cast<int>(values.size());
    // One value has no spread and would divide by zero below. The 0 returned here is what the
    // scaling code takes as "no scale".
    if (count < 2) return 0;
    float sum = 0;
    for (float y : values) sum += y;
    const float mean = sum / static_cast<float>(count);
    float squares = 0;
    for (float y : values) squares += (y - mean) * (y - mean);
    const float s = std::sqrt(squares / static_cast<float>(count - 1));
    // Dividing by C4 corrects the bias of s in small sets. Values 1, 2, 3 give s = 1 and a result
    // of 1 / 0.94, about 1.064.
    return s / C4(count);
}

// ---- points ------------------------------------------------------------------------------

// A zero spread (a target left at 0, a group with one value, a run of one individual reading)
// gives no scale: the point is put on the centre lines of the two charts instead of dividing.
void make_point(const Method& method, float mean, float range, float xdb, float spread, int n,
                ChartPoint& point) {
    const int type = method.AnalysisType, how = method.TargetMethod;
    const bool entered = how == 2 || how == 4 || how == 11;
    // Cases that match no branch below keep the raw mean and range. When the targets come from the
    // data, transform_runs needs them unscaled.
    point.upper = mean;
    point.lower = range;
    if (type == 1 && (how == 1 || how == 2)) {
        point.upper = mean - xdb;
    } else if (type == 2 && entered) {
        // With mean 10.4, Xdb 10 and Rbar 0.8 the point lies at 0.5, and a range of 1.2 is plotted
        // at 1.5. A zero spread gives 0 and 1, the centre lines ComputeLimits sets for this type.
        point.upper = spread == 0 ? 0 : (mean - xdb) / spread;
        // On individual readings the lower value is left alone, since set_moving_ranges replaces
        // it once the upper values are final.
        if (!method.mvg) point.lower = spread == 0 ? 1 : range / spread;
    } else if (type == 3 && entered) {
        const D2D3Factors f = D2D3(n);
        // With n = 4, mean 10.5, Xdb 10 and SD 0.5 this is 0.5 * 2 / 0.5 = 2. A range of 1 then
        // gives (2 - 2.059) / 0.880, about -0.07, on the lower chart.
        point.upper = spread == 0 ? 0 : (mean - xdb) * std::sqrt(static_cast<float>(n)) / spread;
        point.lower = spread == 0 ? 0 : (range / spread - f.d2) / f.d3;
    }
}

namespace {

struct Run {
    std::size_t first, last;  // indices into the points, inclusive
};

bool same_run(const ChartPoint& a, const ChartPoint& b) {
    return a.letter == b.letter && a.study_digit == b.study_digit &&
           a.characteristic_digit == b.characteristic_digit;
}

std::vector<Run> runs_of(std::span<const ChartPoint> points) {
    std::vector<Run> runs;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= points.size(); ++i) {
        // The step past the end closes the last run, and the size test has to come first so that
        // points[i] is not read there. Points A, A, B give the runs 0-1 and 2-2; an empty span
        // gives none.
        if (i == points.size() || !same_run(points[first], points[i])) {
            runs.push_back({first, i - 1});
            first = i;
        }
    }
    return runs;
}

// Run mean of the upper values and run Rbar of the lower values; on individual readings the
// Rbar is the average moving range of the run's readings (0 for a run of one reading).
void run_centre(const Method& method, std::span<const ChartPoint> points, const Run& run,
                float& mean, float& rbar) {
    float upper_sum = 0, lower_sum = 0, moving_sum = 0;
    for (std::size_t i = run.first; i <= run.last; ++i) {
        upper_sum += points[i].upper;
        lower_sum += points[i].lower;
        // Differences are taken inside the run, so the jump from the previous product does not
        // widen its spread. Readings 5, 7, 6 give (2 + 1) / 2 = 1.5.
        if (i > run.first) moving_sum += std::abs(points[i].upper - points[i - 1].upper);
    }
    const float length = static_cast<float>(run.last - run.first + 1);
    mean = upper_sum / length;
    rbar = lower_sum / length;
    if (method.mvg) rbar = length > 1 ? moving_sum / (length - 1) : 0;
}

void transform_run(const Method& method, const ProductEntry& product, float target, float rbar,
                   float sd, const Run& run, std::span<ChartPoint> points) {
    const int type = method.AnalysisType;
    const int n = std::clamp(product.sample_size, 1, tvx::max_sample_size);
    const D2D3Factors f = D2D3(n);
    for (std::size_t i = run.first; i <= run.last; ++i) {
        ChartPoint& p = points[i];
        // A Delta chart moves the upper value and leaves the range in its own units, whereas the
        // other two types rescale both charts.
        if (type == 1) {
            p.upper -= target;
        } else if (type == 2) {
            // Means 10 and 12 with ranges 1 and 3 have target 11 and Rbar 2, so the points become
            // -0.5 and 0.5 above, 0.5 and 1.5 below.
            p.upper = rbar == 0 ? 0 : (p.upper - target) / rbar;
            p.lower = rbar == 0 ? 1 : p.lower / rbar;
        } else if (type == 3) {
            p.upper = sd == 0 ? 0 : (p.upper - target) * std::sqrt(static_cast<float>(n)) / sd;
            p.lower = sd == 0 ? 0 : (p.lower / sd - f.d2) / f.d3;
        }
    }
}

}  // namespace

void transform_runs(const Method& method, const ProductEntries& products, const TargetTable& xdb,
                    const TargetTable& spread, std::span<ChartPoint> points) {
    for (const Run& run : runs_of(points)) {
        // The points of a run share one set of targets, looked up through the table positions kept
        // in its first point.
        const ChartPoint& head = points[run.first];
        const std::size_t p = static_cast<std::size_t>(head.product);
        const std::size_t k = static_cast<std::size_t>(head.characteristic);
        const std::size_t s = static_cast<std::size_t>(head.slot);
        float mean = 0, rbar = 0;
        // The averages must be taken before transform_run, which overwrites the values they are
        // based on.
        run_centre(method, points, run, mean, rbar);
        // Method 12 centres on the stored Xdb while Rbar or SD still comes from the data;
        // otherwise the run is centred on its own mean.
        const float target = method.TargetMethod == 12 ? xdb[p][k][s] : mean;
        // For a Standardized chart the spread entry was filled by add_characteristic from the raw
        // readings of the same samples.
        transform_run(method, products[p], target, rbar, spread[p][k][s], run, points);
    }
}

void set_moving_ranges(std::span<ChartPoint> points) {
    // The first point has no predecessor and gets 0, which is why ComputeLimits averages over N -
    // 1. Unlike run_centre, this also measures the step from one run to the next.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].lower = i == 0 ? 0 : std::abs(points[i].upper - points[i - 1].upper);
}

// ---- reading the studies -----------------------------------------------------------------

namespace {

struct SampleValue {
    float mean = 0, range = 0;
};

// x̄ and R of one characteristic's block; false when it holds no measurements or a value that
// is not a finite number (such a sample is left out of the chart).
bool sample_value(const tvx::CharacteristicBlock& block, int n, bool mvg, SampleValue& value) {
    if (!block.has_data()) return false;
    // Needs n between 1 and the size of Measurement; add_characteristic clamps it before calling.
    const auto x = std::span(block.Measurement).first(static_cast<std::size_t>(n));
    float sum = 0;
    for (float v : x) {
        if (!std::isfinite(v)) return false;
        sum += v;
    }
    value.mean = sum / static_cast<float>(n);
    // A single reading has no range, so on individual readings x[0] merely fills the place until
    // set_moving_ranges runs.
    value.range =
        mvg ? x[0] : *std::max_element(x.begin(), x.end()) - *std::min_element(x.begin(), x.end());
    // Finite readings can still overflow when summed or subtracted, so the results are checked as
    // well.
    return std::isfinite(value.mean) && std::isfinite(value.range);
}

// The sample range of slot s: the stored one, or the last 25 samples (written back) when it
// was never set; it never reaches past the study's last sample.
void sample_range(ProductEntry& entry, int slot, long count, long& first, long& last) {
    const std::size_t s = static_cast<std::size_t>(slot);
    // A range_from of 0 marks a range that was not set. With 40 samples it becomes 16 to 40, with
    // 10 samples 1 to 10. Because it is written back, later builds keep this range even if the
    // study grows.
    if (entry.range_from[s] == 0) {
        entry.range_from[s] = static_cast<int>(std::max(1L, count - 24));
        entry.range_to[s] = static_cast<int>(count);
    }
    first = std::max(entry.range_from[s], 1);
    // The cap applies to this reading and leaves the stored range as it is. An empty study gives
    // first 1 and last 0, so the loop in read_slot does nothing.
    last = std::min(static_cast<long>(entry.range_to[s]), count);
}

// Collects the points of one build and stops at max_points. It keeps references to the method, the
// selection and the point vector, so these must outlive it.
class PointBuilder {
  public:
    PointBuilder(const Method& method, Selection& selection, std::vector<ChartPoint>& points)
        : method_(method), sel_(selection), points_(points) {}

    bool full() const { return static_cast<int>(points_.size()) >= max_points; }
    bool truncated = false;

    // The points of one characteristic of one study slot.
    void add_characteristic(int p, int s, int k, const std::vector<tvx::SampleRecord>& samples) {
        const ProductEntry& entry = sel_.ProductTable[ix(p)];
        const int n = std::clamp(entry.sample_size, 1, tvx::max_sample_size);
        // A Standardized chart based on the data needs the SD of the individual readings, which
        // the means and ranges in the points can no longer give.
        const bool keep_raw = method_.AnalysisType == 3 && method_.data_set();
        std::vector<float> raw;
        for (const tvx::SampleRecord& sample : samples) {
            SampleValue value;
            // Checked before the access below, as a sample may hold fewer blocks than the product
            // has characteristics.
            if (sample.blocks.size() < ix(k)) continue;
            if (!sample_value(sample.blocks[ix(k - 1)], n, method_.mvg, value)) continue;
            // Tested after the sample has proved usable, so truncated means that a real point was
            // dropped. Exactly max_points points do not set it.
            if (full()) {
                truncated = true;
                break;
            }
            const auto& x = sample.blocks[ix(k - 1)].Measurement;
            if (keep_raw) raw.insert(raw.end(), x.begin(), x.begin() + n);
            append(p, s, k, n, value);
        }
        // Stored after the loop and before transform_runs reads it. Fewer than two readings give
        // 0, which puts the points on the centre lines.
        if (keep_raw) spread(p, k, s) = data_set_sd(raw);
    }

  private:
    const Method& method_;
    Selection& sel_;
    std::vector<ChartPoint>& points_;

    float& spread(int p, int k, int s) { return sel_.SpreadTable[ix(p)][ix(k)][ix(s)]; }
    float xdb(int p, int k, int s) const { return sel_.XdbTable[ix(p)][ix(k)][ix(s)]; }

    void append(int p, int s, int k, int n, const SampleValue& value) {
        const ProductEntry& entry = sel_.ProductTable[ix(p)];
        const int study = sel_.StudyNumbers[ix(p)][ix(s)];
        ChartPoint point;
        point.letter = entry.letter;
        point.characteristic_digit = static_cast<char>('0' + k % 10);
        // The remainder takes the sign of the study number, so abs keeps the character a digit:
        // both 13 and -13 give '3'. The full number is kept in point.study.
        point.study_digit = static_cast<char>('0' + std::abs(study % 10));
        point.study = std::to_string(study);
        point.product = p;
        point.slot = s;
        point.characteristic = k;
        make_point(method_, value.mean, value.range, xdb(p, k, s), spread(p, k, s), n, point);
        points_.push_back(point);
    }
};

// Every sample of the slot's range, read once.
std::vector<tvx::SampleRecord> read_slot(StudySource& source, ProductEntry& entry, int slot,
                                         int study) {
    const int nchar = std::clamp(entry.char_count(), 1, max_characteristics);
    const long count = source.open(entry, study);
    long first = 0, last = 0;
    // The range depends on the sample count that open returned, so the study has to be open before
    // it can be settled.
    sample_range(entry, slot, count, first, last);
    std::vector<tvx::SampleRecord> samples;
    for (long i = first; i <= last; ++i)
        samples.push_back(
            source.read(i, nchar, std::clamp(entry.sample_size, 1, tvx::max_sample_size)));
    source.close();
    return samples;
}

}  // namespace

void BuildChartPoints(const Method& method, Selection selection, StudySource& source,
                      ChartPointTable& table, ChartState& chart) {
    std::vector<ChartPoint> points;
    PointBuilder builder(method, selection, points);
    const int products = std::clamp(selection.ProductCount, 0, max_products);
    for (int p = 1; p <= products && !builder.truncated; ++p) {
        ProductEntry& entry = selection.ProductTable[ix(p)];
        const int slots = std::clamp(entry.studies_selected, 0, max_studies);
        for (int s = 1; s <= slots && !builder.truncated; ++s) {
            const int study = selection.StudyNumbers[ix(p)][ix(s)];
            const std::vector<tvx::SampleRecord> samples = read_slot(source, entry, s, study);
            const int nchar = std::min(entry.char_count(), max_characteristics);
            // The samples are walked once for each enabled characteristic, so its points stay
            // together in sample order, as runs_of requires.
            for (int k = 1; k <= nchar && !builder.truncated; ++k)
                if (entry.enabled[ix(k - 1)] == 'Y') builder.add_characteristic(p, s, k, samples);
        }
    }
    if (method.data_set())
        transform_runs(method, selection.ProductTable, selection.XdbTable, selection.SpreadTable,
                       points);
    // Comes after the run scaling because the moving ranges must be measured on the values that
    // are plotted.
    if (method.mvg) set_moving_ranges(points);
    // Points start at entry 1. Entries beyond point_count keep what an earlier build left there,
    // so readers must stop at point_count.
    std::copy(points.begin(), points.end(), table.begin() + 1);
    chart.point_count = static_cast<int>(points.size());
    chart.product_count = static_cast<float>(selection.ProductCount);
    chart.truncated = builder.truncated;
}

// ---- limits ------------------------------------------------------------------------------

void ComputeLimits(const Method& method, const ChartPointTable& table, int n, ChartState& chart) {
    const auto points = std::span(table).subspan(
        1, static_cast<std::size_t>(std::clamp(chart.point_count, 0, max_points)));
    n = std::clamp(n, 1, tvx::max_sample_size);  // as many measurements as the samples gave
    // Individual readings and sizes without a table entry share the moving-range factors, in line
    // with the fallbacks of A2 and D4.
    const bool pairs = method.mvg || !in_table(n);
    const float a2 = pairs ? E2 : A2(n), d4 = pairs ? D4_pairs : D4(n);
    if (method.AnalysisType == 1) {
        float upper_sum = 0, lower_sum = 0;
        for (const ChartPoint& p : points) {
            upper_sum += p.upper;
            lower_sum += p.lower;
        }
        const float count = static_cast<float>(points.size());
        const bool centred = method.TargetMethod == 1 || method.TargetMethod == 2;
        // Under methods 1 and 2 the points may sit off their targets, so the centre line is their
        // average. Otherwise it is 0.
        const float cl = centred && count > 0 ? upper_sum / count : 0;
        // Rbar over all points; on individual readings the average of the N - 1 moving ranges.
        const float divisor = method.mvg ? count - 1 : count;
        // Without points, or with a single individual reading, the divisor is not positive and
        // Rbar stays 0, so the range limits are 0.
        const float rbar = divisor > 0 ? lower_sum / divisor : 0;
        // With n = 5, a centre of 0.2 and Rbar 1.5, the limits are 0.2 ± 0.58 * 1.5, or 1.07 and
        // -0.67, and the range limit is 2.11 * 1.5 = 3.165.
        chart.upper_ucl = cl + a2 * rbar;
        chart.upper_cl = cl;
        chart.upper_lcl = cl - a2 * rbar;
        chart.lower_ucl = d4 * rbar;
        chart.lower_cl = rbar;
        chart.lower_lcl = 0;
    } else if (method.AnalysisType == 2) {
        // The points are already divided by Rbar, so Rbar counts as 1 and the bare factors serve
        // as limits for products of different spread.
        chart.upper_ucl = a2;
        chart.upper_cl = 0;
        chart.upper_lcl = -a2;
        chart.lower_ucl = d4;
        chart.lower_cl = 1;
        chart.lower_lcl = 0;
    } else {
        // Both values are in standard deviations here, so the limits are three either side of 0
        // whatever the sample size.
        chart.upper_ucl = 3;
        chart.upper_cl = 0;
        chart.upper_lcl = -3;
        chart.lower_ucl = 3;
        chart.lower_cl = 0;
        chart.lower_lcl = -3;
    }
}

}  // namespace shortrun
