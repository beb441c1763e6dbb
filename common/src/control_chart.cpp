/*
 * Turns stored samples of one characteristic into the figures of a control chart. chart_series
 * gathers the points, spreads and sums of a sample window; ControlLimits and CapabilityFigures
 * work from that series and must get the same sample size. ZoneTest then looks for out-of-control
 * patterns in the points, with zone_test_count deciding whether there is enough data. Its result
 * code selects the message and the number of points concerned.
 */
#include "tvx/control_chart.h"

#include <algorithm>
#include <cmath>

namespace tvx {
namespace {

// The clamp turns a negative count into no marks and caps a field at 16.
std::string hashes(int count) {
    return std::string(static_cast<std::size_t>(std::clamp(count, 0, 16)), '#');
}

// The factor tables, indexed by n - 1.
constexpr std::array<float, 6> A2{2.66f, 1.88f, 1.02f, 0.73f, 0.58f, 0.48f};
// Individual readings (entry 0) use a moving range of two values, hence the same factor as samples
// of two.
constexpr std::array<float, 6> D4{3.27f, 3.27f, 2.57f, 2.28f, 2.11f, 2.00f};

std::size_t factor_index(int sample_size) {
    return static_cast<std::size_t>(std::clamp(sample_size, 1, 6) - 1);
}

float block_sum(const CharacteristicBlock& b, int n) {
    float s = 0;
    for (int k = 0; k < n; ++k) s += b.Measurement[static_cast<std::size_t>(k)];
    return s;
}

bool block_finite(const CharacteristicBlock& b, int n) {
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(b.Measurement[static_cast<std::size_t>(k)])) return false;
    return true;
}

// The block of characteristic c in a sample when it holds data, else nullptr.
const CharacteristicBlock* data_block(const SampleRecord& sample, int c) {
    // Characteristic numbers start at 1; one the sample has no block for is treated like a block
    // without data.
    if (c < 1 || c > static_cast<int>(sample.blocks.size())) return nullptr;
    const CharacteristicBlock& b = sample.blocks[static_cast<std::size_t>(c - 1)];
    return b.has_data() ? &b : nullptr;
}

// First pass: the points, the spreads and the sum of every measurement.
void add_point(ChartSeries& s, const CharacteristicBlock& b, int n, int position) {
    // The next free slot: samples without data leave no gap in the points, while positions keeps
    // each point's place in the window.
    const std::size_t j = static_cast<std::size_t>(s.count);
    const float total = block_sum(b, n);
    if (n >= 2) {
        const auto first = b.Measurement.begin();
        const auto [lo, hi] = std::minmax_element(first, first + n);
        s.points[j] = total / static_cast<float>(n);
        s.spreads[j] = *hi - *lo;
    } else {
        s.points[j] = b.Measurement[0];
        // An individual reading's spread is its distance from the previous one: 5.0 then 5.3 gives
        // 0.3. The first has no predecessor and gets 0.
        s.spreads[j] = j >= 1 ? std::fabs(s.points[j] - s.points[j - 1]) : 0.0f;
    }
    // Adds the measurements, not the mean, so the overall mean is sum / (count * n).
    s.sum += total;
    s.positions[j] = position;
    ++s.count;
}

}  // namespace

SpecificationLimits specification_limits(float nominal, float plus, float minus) {
    SpecificationLimits l;
    if (is_not_set(minus)) l = {NotSetMarker, plus};
    if (is_not_set(plus)) l = {minus, NotSetMarker};
    // Without a nominal, plus and minus are themselves the limits. With one, they are distances
    // from it: nominal 10, plus 0.2, minus 0.1 gives 9.9 to 10.2.
    if (!is_not_set(plus) && !is_not_set(minus) && is_not_set(nominal)) l = {minus, plus};
    if (!is_not_set(nominal)) l = {nominal - minus, nominal + plus};
    return l;
}

std::string value_template(int digits_left, int decimal_places) {
    // The extra mark leaves room for a sign. 2 digits and 3 decimals give "###.###", then one
    // space to reach the fixed 8 characters; a longer template is cut.
    std::string t = hashes(digits_left + 1) + "." + hashes(decimal_places);
    t.resize(8, ' ');
    return t;
}

std::string axis_template(int digits_left, int decimal_places) {
    return hashes(digits_left + 1) + "." + hashes(decimal_places + 1);
}

std::string one_more_decimal(std::string_view tmpl) {
    // Trailing padding must go first, or the added mark would stand apart from the field. An
    // all-blank template becomes ".#", because npos + 1 wraps to 0.
    std::string t(tmpl.substr(0, tmpl.find_last_not_of(' ') + 1));
    return t + (t.find('.') != std::string::npos ? "#" : ".#");
}

// Picks a template with width "#" marks, the point not counted. 12.3 has two whole digits plus one
// place for the sign, so width 5 gives "###.##". 1234 needs five marks, so width 4 falls back to
// the exponent form.
std::string SigmaTemplate(float value, int width) {
    const double v = std::fabs(static_cast<double>(value));
    // Must come before the logarithm: converting an infinite or NaN result to int is undefined.
    if (!std::isfinite(v)) return "#.##^^^^";
    int d = v < 1 ? 1 : static_cast<int>(std::floor(std::log10(v))) + 1;
    d += 1;
    if (width < d) return "#.##^^^^";
    if (width == d) return hashes(d);
    return hashes(d) + "." + hashes(width - d);
}

ChartDefinition chart_definition(const CharacteristicRecord& record) {
    ChartDefinition d;
    d.name = record.CharName;
    d.description = record.CharDescription;
    d.spec_lcl_x = record.StoredValues[2];
    d.spec_ucl_x = record.StoredValues[3];
    d.spec_ucl_r = record.StoredValues[4];
    d.spec = specification_limits(record.Nominal, record.PlusTolerance, record.MinusTolerance);
    d.value_template = value_template(record.DigitsLeft, record.DecimalPlaces);
    d.digits_left = record.DigitsLeft;
    d.decimal_places = record.DecimalPlaces;
    return d;
}

SampleWindow sample_window(long samples) {
    // First above last marks an empty window.
    if (samples < 1) return {1, 0};
    return {std::max(1L, samples - (window_samples - 1)), samples};
}

ChartSeries chart_series(std::span<const SampleRecord> window, int characteristic,
                         int sample_size) {
    // Keeps the newest samples; positions then count from the start of the shortened window.
    if (window.size() > window_samples) window = window.subspan(window.size() - window_samples);
    const int n = std::clamp(sample_size, 1, max_sample_size);
    ChartSeries s;
    for (std::size_t k = 0; k < window.size(); ++k) {
        const CharacteristicBlock* b = data_block(window[k], characteristic);
        if (b == nullptr) continue;
        // The point is added all the same, so callers have to check unreadable before using the
        // figures.
        if (!block_finite(*b, n)) s.unreadable = true;
        add_point(s, *b, n, static_cast<int>(k));
    }
    // Second pass: squared deviations from the mean of every measurement.
    if (s.count == 0) return s;
    // The return above keeps this divisor from being zero.
    const float m = s.sum / static_cast<float>(s.count * n);
    // Needs the finished mean, hence a second pass. It skips the same samples as the first, so the
    // deviations match the sum.
    for (const SampleRecord& sample : window) {
        const CharacteristicBlock* b = data_block(sample, characteristic);
        if (b == nullptr) continue;
        for (int k = 0; k < n; ++k) {
            const float dev = b->Measurement[static_cast<std::size_t>(k)] - m;
            s.squared_deviations += dev * dev;
        }
    }
    // Finite measurements can still overflow float when added or squared.
    if (!std::isfinite(s.sum) || !std::isfinite(s.squared_deviations)) s.unreadable = true;
    return s;
}

float factor_A2(int sample_size) {
    return A2[factor_index(sample_size)];
}

float factor_D4(int sample_size) {
    return D4[factor_index(sample_size)];
}

bool ControlLimitSet::has_spread() const {
    return std::isfinite(lcl_x) && std::isfinite(ucl_x) && ucl_x > lcl_x;
}

ControlLimitSet ControlLimits(const ChartDefinition& def, const ChartSeries& series,
                              int sample_size) {
    const int n = std::clamp(sample_size, 1, max_sample_size);
    ControlLimitSet l;
    // The lower limit alone decides: once it is set, all three stored limits are used and the
    // series is ignored.
    if (!is_not_set(def.spec_lcl_x)) {
        l.source = LimitSource::spec;
        l.lcl_x = def.spec_lcl_x;
        l.ucl_x = def.spec_ucl_x;
        l.ucl_r = def.spec_ucl_r;
    } else {
        l.source = LimitSource::calc;
        const int c = series.count;
        float points = 0, spreads = 0;
        for (int j = 0; j < c; ++j) {
            points += series.points[static_cast<std::size_t>(j)];
            // For individual readings the first moving range counts as 0.
            if (n >= 2 || j >= 1) spreads += series.spreads[static_cast<std::size_t>(j)];
        }
        const float x_double_bar = points / static_cast<float>(c);
        // Individual readings have one range fewer than points: 5 readings give 4 ranges. A single
        // reading gives 0/0, so the limits become NaN and has_spread returns false.
        const float r_bar = spreads / static_cast<float>(n >= 2 ? c : c - 1);
        // With n = 5, a mean of 10 and a mean range of 0.5, the limits are 10 -/+ 0.58 * 0.5, or
        // 9.71 and 10.29, and ucl_r is 2.11 * 0.5 = 1.055.
        l.lcl_x = x_double_bar - factor_A2(n) * r_bar;
        l.ucl_x = x_double_bar + factor_A2(n) * r_bar;
        l.ucl_r = factor_D4(n) * r_bar;
    }
    l.lcl_r = 0;
    // Undoes the D4 factor: gives back the mean range for calculated limits and derives a centre
    // from a stored ucl_r.
    l.centre_r = l.ucl_r / factor_D4(n);
    l.centre_x = (l.lcl_x + l.ucl_x) / 2;
    return l;
}

Capability CapabilityFigures(const ChartSeries& series, int sample_size) {
    const int n = std::clamp(sample_size, 1, max_sample_size);
    const float all = static_cast<float>(series.count * n);
    // Sample standard deviation, divisor all - 1. A single measurement gives 0/0, so sigma is NaN.
    return {series.sum / all, std::sqrt(series.squared_deviations / (all - 1))};
}

// Numbers the sigma bands outward from the centre: 0.4 sigma gives 1, -1.2 gives -2, exactly 2
// gives 3, and 3 or more gives 4. Only a value on the centre line, or a NaN, gives 0.
int zone_index(float value, float centre, float sigma) {
    const float z = (value - centre) / sigma;
    if (std::isnan(z)) return 0;
    const int sign = (z > 0) - (z < 0);
    const float whole = std::trunc(z);
    // Tested before the cast, so a huge or infinite distance is never converted to int.
    if (std::fabs(whole) >= 3) return sign * 4;
    return static_cast<int>(whole) + sign;
}

// Walks from the newest point back, k being the number of points seen so far. Each rule is tested
// only when k equals its span, so a shorter rule wins over a longer one. Odd codes mean the low
// side or falling, even codes the high side or rising.
int ZoneTest(float lcl, float ucl, int count, std::span<const float> points) {
    if (count == -1) return -1;
    const float centre = (lcl + ucl) / 2;
    const float sigma = (ucl - lcl) / 6;
    // Written as a negation so that a NaN sigma is rejected too.
    if (!(sigma > 0) || !std::isfinite(sigma) || !std::isfinite(centre)) return 0;
    count = std::min(count, static_cast<int>(points.size()));
    std::array<int, 9> zones{};  // zones[index + 4]
    const auto Z = [&](int index) { return zones[static_cast<std::size_t>(index + 4)]; };
    bool falling = true, rising = true;
    for (int i = count, k = 1; i > 0; --i, ++k) {
        const float p = points[static_cast<std::size_t>(i - 1)];
        ++zones[static_cast<std::size_t>(zone_index(p, centre, sigma) + 4)];
        if (k >= 2) {
            // The point visited one step earlier, which is the later reading. Equal neighbours end
            // both trends.
            const float newer = points[static_cast<std::size_t>(i)];
            if (newer >= p) falling = false;
            if (newer <= p) rising = false;
        }
        int result = 0;
        if (k == 1) {
            if (Z(-4) == 1) result = 1;
            if (Z(4) == 1) result = 2;
        } else if (k == 3) {
            if (Z(-3) + Z(-4) >= 2) result = 3;
            if (Z(3) + Z(4) >= 2) result = 4;
        } else if (k == 5) {
            if (Z(-2) + Z(-3) + Z(-4) >= 4) result = 5;
            if (Z(2) + Z(3) + Z(4) >= 4) result = 6;
        } else if (k == 7) {
            // A point exactly on the centre line has index 0 and breaks the run.
            if (Z(-1) + Z(-2) + Z(-3) + Z(-4) == 7) result = 7;
            if (Z(1) + Z(2) + Z(3) + Z(4) == 7) result = 8;
        } else if (k == 8) {
            // Eight points make seven steps, all in one direction.
            if (falling) result = 9;
            if (rising) result = 10;
            return result;
        }
        if (result != 0) return result;
    }
    return 0;
}

int zone_test_count(const ControlLimitSet& limits, int count) {
    // Calculated limits need at least 8 points; fewer give -1, which ZoneTest hands straight back.
    // Stored limits are tested with any count.
    return limits.source == LimitSource::calc && count < 8 ? -1 : count;
}

int zone_rule_points(int code) {
    // How many of the newest points the rule spans, by result code: code 4 covers 3. Codes outside
    // 1 to 10 give 0.
    static constexpr std::array<int, 11> points{0, 1, 1, 3, 3, 5, 5, 7, 7, 8, 8};
    return code >= 1 && code <= 10 ? points[static_cast<std::size_t>(code)] : 0;
}

ZoneMessage zone_message(int code) {
    switch (code) {
        case -1:
            return {"INSUFFICIENT", "DATA"};
        case 1:
        case 2:
            return {"POINT OUTSIDE", "CONTROL LIMIT"};
        case 3:
        case 4:
            return {"2 OUT OF 3 IN", "ZONE A (RED)"};
        case 5:
        case 6:
            return {"4 OUT OF 5 IN", "ZONE B (YELLOW)"};
        case 7:
        case 8:
            return {"7 ON SAME SIDE", "OF CENTRE LINE"};
        case 9:
        case 10:
            return {"7 POINTS IN", "A TREND"};
        default:
            return {"", ""};
    }
}

}  // namespace tvx
