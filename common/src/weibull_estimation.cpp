#include "tvx/weibull_estimation.h"

#include <algorithm>
#include <cmath>

namespace tvx {

// The plot's own rules on top of the shared study codec: at most 245 values in the current
// layout, and reading stops right after a value not above the minimum life. The value pages are
// fetched one by one as the values reach them, so no record behind the stop is read.
StudyData decode_plotted_study(Layout layout, const std::function<Bytes(long)>& record,
                               float minimum_life, long records) {
    StudyData study;
    const Bytes record2 = record(2);
    const int stored = decode_weibull_study_header(record2).N;
    const bool current = layout == Layout::current;
    int n = std::clamp(stored, 0, current ? max_study_values : older_study_capacity);
    if (current) n = static_cast<int>(std::min<long>(n, values_held(records)));
    Bytes page;
    long page_record = 0;
    for (int i = 1; i <= n; ++i) {
        const ValueSlot slot = value_slot(layout, i);
        if (slot.record != 2 && slot.record != page_record) {
            page = record(slot.record);
            page_record = slot.record;
        }
        const Bytes& rec = slot.record == 2 ? record2 : page;
        const float value = get_f32(rec, slot.value_offset);
        study.TestValue.push_back(value);
        study.ValueState += get_text(rec, slot.state_offset, 1);
        if (value <= minimum_life) break;
    }
    return study;
}

bool plottable(float x, float y) {
    return std::isfinite(x) && std::isfinite(y);
}

namespace {

// The positions of the first `n` values in ascending order of age, equal ages in stored order,
// NaN last (so that the order is a strict weak one whatever the file holds).
std::vector<int> ascending_order(const std::vector<float>& ages, int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&ages](int p, int q) {
        const float a = ages[static_cast<std::size_t>(p)], b = ages[static_cast<std::size_t>(q)];
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    return order;
}

}  // namespace

Estimate estimate(const StudyData& study, float minimum_life) {
    Estimate e;
    const int n = static_cast<int>(std::min(study.TestValue.size(), study.ValueState.size()));
    for (int i = 0; i < n; ++i) {
        // The logarithm of age - t0 exists only above t0; NaN compares false and is kept.
        if (study.TestValue[i] <= minimum_life) {
            e.below_minimum = true;
            return e;
        }
    }
    const float count = static_cast<float>(n);
    const std::vector<int> order = ascending_order(study.TestValue, n);
    float rank = 0;  // O
    for (int i = 1; i <= n; ++i) {
        const auto at = static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)]);
        if (study.ValueState[at] == 'C') continue;
        rank = rank + (count + 1 - rank) / (count + 2 - static_cast<float>(i));
        const float median = (rank - 0.3f) / (count + 0.4f);
        e.AdjustedRank.push_back(rank);
        e.MedianRank.push_back(median);
        e.Age.push_back(study.TestValue[at]);
        e.X.push_back(std::log(study.TestValue[at] - minimum_life));
        e.Y.push_back(std::log(-std::log(1 - median)));
    }
    e.R = static_cast<int>(e.X.size());
    e.has_line = fit_line(e.X, e.Y, e.a, e.b);
    return e;
}

namespace {

// The sums of a least-squares fit over the plottable points, and their range of X.
struct FitSums {
    int r = 0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    float low = INFINITY, high = -INFINITY;
};

FitSums sums_of(const std::vector<float>& X, const std::vector<float>& Y) {
    FitSums s;
    for (std::size_t i = 0; i < X.size() && i < Y.size(); ++i) {
        if (!plottable(X[i], Y[i])) continue;
        ++s.r;
        s.sx += X[i];
        s.sy += Y[i];
        s.sxx += double(X[i]) * X[i];
        s.syy += double(Y[i]) * Y[i];
        s.sxy += double(X[i]) * Y[i];
        s.low = std::min(s.low, X[i]);
        s.high = std::max(s.high, X[i]);
    }
    return s;
}

}  // namespace

bool fit_line(const std::vector<float>& X, const std::vector<float>& Y, float& a, float& b) {
    const FitSums s = sums_of(X, Y);
    // Fewer than two points, or all at one age: the divisor of the slope is zero.
    if (s.r < 2 || s.low == s.high) return false;
    const double mean_x = s.sx / s.r, mean_y = s.sy / s.r;
    const double slope = (s.sxy - mean_x * s.sy) / (s.sxx - mean_x * s.sx);
    b = static_cast<float>(slope);
    a = static_cast<float>(mean_y - slope * mean_x);
    return std::isfinite(a) && std::isfinite(b) && b != 0;
}

float characteristic_life(float a, float b, float minimum_life) {
    return std::exp(-a / b) + minimum_life;
}

float life_at(float failed, float a, float b, float minimum_life) {
    const float y = std::log(-std::log(1 - failed));
    return std::exp((y - a) / b) + minimum_life;
}

float fit_correlation(const std::vector<float>& X, const std::vector<float>& Y) {
    const FitSums s = sums_of(X, Y);
    if (s.r < 2) return NAN;
    const double vx = s.sxx - s.sx * s.sx / s.r, vy = s.syy - s.sy * s.sy / s.r;
    if (!(vx > 0) || !(vy > 0)) return NAN;
    return static_cast<float>((s.sxy - s.sx * s.sy / s.r) / std::sqrt(vx * vy));
}

bool theoretical_line(float slope, float characteristic_life, float minimum_life, float& a,
                      float& b) {
    if (!(characteristic_life > minimum_life) || !std::isfinite(slope) || slope == 0) return false;
    b = slope;
    a = -slope * std::log(characteristic_life - minimum_life);
    return std::isfinite(a);
}

}  // namespace tvx
