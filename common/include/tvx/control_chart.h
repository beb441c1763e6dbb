// The control chart routines of the multi-characteristic chart: a characteristic's definition
// (specification limits and value template), the window of the newest 25 samples, the X-bar/R
// (or X/moving range) series of one characteristic, its control limits, the zone tests and the
// capability figures. Pure functions over decoded records, in single precision as the charts
// have always been computed, so any tool can report the same figures.
#pragma once

#include <array>
#include <span>
#include <string>

#include "tvx/quality_db.h"

namespace tvx {

inline constexpr int window_samples = 25;

// ---- a characteristic's definition ---------------------------------------------------------

struct SpecificationLimits {
    float LS = NotSetMarker;
    float US = NotSetMarker;
};
// The rules for N, P and M applied in order, each later one replacing the earlier (a missing
// tolerance beside a nominal enters as the marker value itself).
SpecificationLimits specification_limits(float nominal, float plus, float minus);

// "#" x (digits + 1), ".", "#" x decimals, kept to its first 8 characters, blank-padded.
std::string value_template(int digits_left, int decimal_places);
// The zone view's axis template: one decimal place more, not cut.
std::string axis_template(int digits_left, int decimal_places);
// A template with one decimal place more: "#" appended when it has ".", else ".#" (trailing
// blanks removed first).
std::string one_more_decimal(std::string_view tmpl);
// The template for a sigma in `width` positions: whole digits plus a sign position, the rest
// decimals, "#.##^^^^" when they do not fit.
std::string SigmaTemplate(float value, int width = 8);

struct ChartDefinition {
    std::string name;         // 15 characters
    std::string description;  // 10 characters
    float spec_lcl_x = NotSetMarker;
    float spec_ucl_x = NotSetMarker;
    float spec_ucl_r = NotSetMarker;
    SpecificationLimits spec;
    std::string value_template;  // 8 characters
    int digits_left = 0;         // the record's display digits and decimal places
    int decimal_places = 0;
};
ChartDefinition chart_definition(const CharacteristicRecord& record);

// ---- the window and the series -------------------------------------------------------------

// The newest samples of a study of `samples` samples: first to last (first 1, last 0 when the
// study is empty).
struct SampleWindow {
    long first = 1;
    long last = 0;
};
SampleWindow sample_window(long samples);

// One characteristic over the window: entry j is the j-th sample holding data ("T").
struct ChartSeries {
    int count = 0;
    float sum = 0;                                // of every measurement
    float squared_deviations = 0;                 // of every measurement from their mean
    std::array<float, window_samples> points{};   // X-bar, or X for individual readings
    std::array<float, window_samples> spreads{};  // R, or the moving range (the first is 0)
    // The entry's sample: its place among the (at most 25) samples taken, from 0.
    std::array<int, window_samples> positions{};
    bool unreadable = false;  // a measurement that is not a finite number
    std::span<const float> point_values() const { return {points.data(), std::size_t(count)}; }
    std::span<const float> spread_values() const { return {spreads.data(), std::size_t(count)}; }
};
// `window` holds the window's samples oldest first (at most 25 are taken); `characteristic`
// counts from 1; `sample_size` is n, 1 to 6.
ChartSeries chart_series(std::span<const SampleRecord> window, int characteristic, int sample_size);

// ---- limits, capability, zone tests --------------------------------------------------------

enum class LimitSource { spec, calc };

struct ControlLimitSet {
    float lcl_x = 0, ucl_x = 0, lcl_r = 0, ucl_r = 0;
    float centre_x = 0, centre_r = 0;
    LimitSource source = LimitSource::calc;
    // The X chart has a spread to draw and test against: UCL above LCL, both finite.
    bool has_spread() const;
};
// Factors by sample size n (1 to 6; n = 1 uses the moving range of two points).
float factor_A2(int sample_size);
float factor_D4(int sample_size);
// From the record when its LCL of X is set ("SPEC"), else from the series ("CALC"); meant for
// a count of at least 2.
ControlLimitSet ControlLimits(const ChartDefinition& definition, const ChartSeries& series,
                              int sample_size);

struct Capability {
    float mean = 0;
    float sigma = 0;  // of all individual measurements in the window
};
Capability CapabilityFigures(const ChartSeries& series, int sample_size);

// Zone index of a point: 0 on the centre line, +-1 zone C, +-2 zone B, +-3 zone A, +-4 on or
// beyond a control limit.
int zone_index(float value, float centre, float sigma);
// The run rules over the newest points (oldest first in `points`, `count` of them; -1 = too few
// points for computed limits). Result codes: -1 insufficient data, 0 none, 1/2 beyond LCL/UCL,
// 3/4 two of three in zone A, 5/6 four of five in zone B, 7/8 seven on one side, 9/10 trend.
// Limits without a spread give 0: there are no zones to test.
int ZoneTest(float lcl, float ucl, int count, std::span<const float> points);
// The count the charts pass to ZoneTest: -1 when the limits were computed ("CALC") from fewer
// than 8 points, else the number of points.
int zone_test_count(const ControlLimitSet& limits, int count);
// The points a result code's rule looks at: the newest 1, 3, 5, 7 or 8 (0 for none).
int zone_rule_points(int code);

struct ZoneMessage {
    const char* first;
    const char* second;
};
// The two lines of a result code ("" and "" for 0).
ZoneMessage zone_message(int code);

}  // namespace tvx
