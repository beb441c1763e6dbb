// Weibull estimation of one study, as the plot draws it and the tool reports it: the study's
// values read with the plot's rules, Johnson's adjusted ranks in ascending order of age,
// Bernard's median ranks, the transform to probability-paper coordinates and the least-squares
// line Y = a + b * X. Pure functions in single precision; nothing here touches the disk or
// screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tvx/bytes.h"
#include "tvx/weibull_db.h"

namespace tvx {

// The most values a study contributes; further values of a longer study are not read.
inline constexpr int max_study_values = 245;

struct StudyData {
    std::vector<float> TestValue;  // ages in stored order (not necessarily ascending)
    std::string ValueState;        // one letter per value, "C" = suspended
};

// Decodes a study from its records (record 2 and the value pages of the current layout),
// fetched by number through `record`. The count is taken as at most what the layout holds
// (40 in the older layout, 245 here in the current one; a negative count is 0) and, in the
// current layout, at most the values of the pages the file holds (`records` is the file's
// record count). Reading stops right after a value not larger than `minimum_life`, which is
// kept as the last value.
StudyData decode_plotted_study(Layout layout, const std::function<Bytes(long)>& record,
                               float minimum_life, long records = 1L << 30);

struct Estimate {
    // A value not larger than the minimum life was met: nothing is plotted for this study.
    bool below_minimum = false;
    int R = 0;                        // failures ranked
    std::vector<float> AdjustedRank;  // O per failure
    std::vector<float> MedianRank;    // per failure
    std::vector<float> Age;           // per failure, in ranked order
    std::vector<float> X, Y;          // per failure; X is not finite for an unplottable age
    bool has_line = false;            // fewer than two distinct plottable ages: no line
    float a = 0, b = 0;
};

// Ranks the failures and fits the line. The values are ranked in ascending order of age, so
// that studies imported from spreadsheets and test logs plot right; the order is stable, so
// equal ages (a failure and a suspension at one age) keep their stored order, and a study
// stored in ascending order is ranked in its stored order. NaN ages rank after all others.
// A failure whose age gives no finite logarithm (NaN or infinite ages) keeps its rank but is
// left out of the points and the fit. Any value not above the minimum life gives
// `below_minimum`.
Estimate estimate(const StudyData& study, float minimum_life);

// The least-squares line over the plottable points; false when it does not exist.
bool fit_line(const std::vector<float>& X, const std::vector<float>& Y, float& a, float& b);

// A plot point is drawn only where both coordinates are finite.
bool plottable(float x, float y);

// The ages a fitted line Y = a + b * X gives (a line with b != 0; minimum life t0): the
// characteristic life exp(-a / b) + t0, where 63.2 % have failed, and the life by which the
// fraction `failed` (0 to 1) has failed, exp((ln(-ln(1 - failed)) - a) / b) + t0 (0.1 gives
// the B10 life).
float characteristic_life(float a, float b, float minimum_life);
float life_at(float failed, float a, float b, float minimum_life);

// The correlation coefficient of the plottable points of a fit; NaN when it does not exist.
float fit_correlation(const std::vector<float>& X, const std::vector<float>& Y);

// The theoretical line of the set-up: b = slope, a = -slope * ln(characteristic life - t0).
// False when it is undefined (characteristic life not above the minimum life, slope 0 or not
// finite).
bool theoretical_line(float slope, float characteristic_life, float minimum_life, float& a,
                      float& b);

}  // namespace tvx
