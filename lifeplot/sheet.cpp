/*
 * Draws Weibull probability paper and the plots on it. Horizontally the paper is linear in u =
 * ln(age), vertically in w = ln(-ln(1 - F)), so a Weibull distribution appears as the straight
 * line w = b * u + a. make_sheet comes first: it fixes the frame in pixels and the age range, and
 * the Sheet it returns carries the scales that paper, points and lines share. Positions stay in
 * double until the last step, where nearest rounds them to pixels.
 */
#include "sheet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/screen.h"
#include "tvx/format.h"
#include "tvx/print_at.h"
#include "tvx/weibull_estimation.h"

namespace lifeplot {

namespace {

// Text columns and rows, not pixels; make_sheet turns them into pixels at the cell centres, so the
// frame lines up with labels printed as text.
constexpr int frame_left_col = 5, frame_right_col = 77, frame_top_row = 4, frame_bottom_row = 23;
constexpr int label_row = frame_bottom_row + 1;
constexpr int ink = 1;
const double ln10 = std::log(10.0);

// Pixel coordinates beyond this are far off the screen; lines are clipped to it so that a
// nearly flat fitted line cannot make the drawing walk millions of pixels.
constexpr double far_px = 8192;

float power_of_ten(int exponent) {
    // Powers of ten as single-precision literals, the values the set-up keeps.
    static const std::array<float, 14> table{1e-5f, 1e-4f, 1e-3f, 1e-2f, 1e-1f, 1e0f, 1e1f,
                                             1e2f,  1e3f,  1e4f,  1e5f,  1e6f,  1e7f, 1e8f};
    if (exponent >= -5 && exponent <= 8) return table[static_cast<std::size_t>(exponent + 5)];
    return std::pow(10.0f, static_cast<float>(exponent));
}

// The fraction must lie strictly between 0 and 1, as the ends give infinities. One half gives
// about -0.367, and about 0.632 gives 0.
double weibull_of(double fraction) {
    return std::log(-std::log(1 - fraction));
}

// Liang-Barsky clip of a segment to the square of +-far_px; false when nothing is left.
bool clip_far(double& x1, double& y1, double& x2, double& y2) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    // For the four sides in turn, p is the movement towards the side and q the distance to it from
    // the first point; a negative q means that point lies outside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + far_px, far_px - x1, y1 + far_px, far_px - y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it is either wholly outside or not limited by
        // it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p enters the square and raises t0, positive p leaves it and lowers t1. A level
        // segment from x = -10000 to 10000 gives t0 = 1808 / 20000 = 0.0904, which puts its start
        // at -8192.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // The new first point waits in nx1 and ny1 because the second point is still computed from the
    // old x1 and y1.
    const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = nx1;
    y1 = ny1;
    return true;
}

}  // namespace

// Converting a non-finite or too large double to int is undefined in C++, hence the 0 for the
// former and the limit of 1e9 for the latter.
int nearest(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1e9, 1e9);
    return static_cast<int>(tvx::round_half_even(v));
}

// Columns count from 1: column 5 in cells 8 pixels wide has its centre at 4.5 * 8 = 36, and
// column_of_pixel(36, 8) gives 5 again.
int column_centre(int column, int cell_w) {
    return nearest((column - 0.5) * cell_w);
}
int row_centre(int row, int cell_h) {
    return nearest((row - 0.5) * cell_h);
}
int column_of_pixel(int x, int cell_w) {
    return (x - 1) / cell_w + 1;
}

// Maps ln_start to xL and ln_end to xR; the two logarithms must differ, so decades may not be 0.
double Sheet::x_exact(double u) const {
    return (u - ln_start) * (xR - xL) / (ln_end - ln_start) + xL;
}
// Measured down from Ymax, because pixel rows grow downwards while w grows upwards.
double Sheet::y_exact(double w) const {
    return (Ymax - w) * (yB - yT) / (Ymax - Ymin) + yT;
}
int Sheet::x_of(double u) const {
    return nearest(x_exact(u));
}
int Sheet::y_of(double w) const {
    return nearest(y_exact(w));
}

Sheet make_sheet(int cell_w, int cell_h, int start_exponent, float decades) {
    Sheet s;
    s.cell_w = cell_w;
    s.cell_h = cell_h;
    s.xL = column_centre(frame_left_col, cell_w);
    s.xR = column_centre(frame_right_col, cell_w);
    s.yT = row_centre(frame_top_row, cell_h);
    s.yB = row_centre(frame_bottom_row, cell_h);
    s.start_exponent = start_exponent;
    s.decades = decades;
    // Taken from the single-precision power, the same value that the set-up stores as ScaleStart.
    s.ln_start = std::log(static_cast<double>(power_of_ten(start_exponent)));
    s.ln_end = s.ln_start + static_cast<double>(decades) * ln10;
    // Only whole decades get lines and labels: 2.4 decades give 2, though the scale itself still
    // runs to 2.4.
    s.decade_lines = nearest((s.ln_end - s.ln_start) / ln10);
    return s;
}

// Exponent 3 gives " 1000"; exponent -2 sets the second of five decimals and gives " .01000".
std::string plain_label(int exponent) {
    if (exponent >= 0) return " 1" + std::string(static_cast<std::size_t>(exponent), '0');
    std::string digits(5, '0');
    if (exponent >= -5) digits[static_cast<std::size_t>(-exponent - 1)] = '1';
    return " ." + digits;
}

// From 10^5 on the label is shortened to fit: 5 gives "100K", 6 "1M" and 8 "100M".
std::string decade_label(int exponent) {
    if (exponent < 5) return plain_label(exponent);
    if (exponent == 5) return "100K";
    return "1" + std::string(static_cast<std::size_t>(exponent - 6), '0') + "M";
}

// Differs from decade_label only at exponent 4, where "10K" replaces " 10000".
std::string start_label(int exponent) {
    if (exponent == 4) return "10K";
    if (exponent >= 5) return decade_label(exponent);
    return plain_label(exponent);
}

// Centres on column 5, the left frame column, by the length of the plain label even where a
// shorter one is printed. Seven characters start at 5 - 3 = 2; longer ones stop at column 1.
int start_label_column(int exponent) {
    const int length = static_cast<int>(plain_label(exponent).size());
    return std::max(1, 5 - length / 2);
}

// Finds where the line crosses the bottom and top of the paper and, where a crossing lies beyond
// the left or right edge, takes the line's height at that edge instead. The cases suit a rising
// line, b above 0; with b = 0 the divisions are not finite, which draw_line checks for.
LineEnds line_ends(const Sheet& sheet, float a, float b) {
    LineEnds e{};
    e.x1 = (Ymin - a) / b;
    if (e.x1 > sheet.ln_start) {
        e.y1 = Ymin;
    } else {
        e.x1 = sheet.ln_start;
        e.y1 = b * sheet.ln_start + a;
    }
    e.x2 = (Ymax - a) / b;
    if (e.x2 < sheet.ln_end) {
        e.y2 = Ymax;
    } else {
        e.x2 = sheet.ln_end;
        e.y2 = b * sheet.ln_end + a;
    }
    return e;
}

const std::vector<double>& grid_fractions() {
    static const std::vector<double> f{.002, .003, .004, .005, .006, .007, .008, .009, .01,
                                       .02,  .03,  .04,  .05,  .06,  .07,  .08,  .09,  .1,
                                       .2,   .3,   .4,   .5,   .6,   .7,   .8,   .9};
    return f;
}

const std::vector<double>& tick_fractions() {
    static const std::vector<double> f{.001, .01, .1, .9};
    return f;
}

namespace {

void draw_probability_scale(pc::Screen& screen, const Sheet& s) {
    for (double p : grid_fractions()) {
        const int y = s.y_of(weibull_of(p));
        // The pattern 0xAAAA sets every other pixel, so these lines look dotted beside the solid
        // age lines.
        screen.line(s.xL, y, s.xR, y, ink, pc::LineStyle::of(0xAAAA));
    }
    for (double p : tick_fractions()) {
        const int y = s.y_of(weibull_of(p));
        screen.line(s.xL - 3, y, s.xL + 3, y, ink);
    }
    // These rows are fixed text positions, not computed from the scale; a change to the frame rows
    // or to Ymin and Ymax means changing them too.
    const std::array<std::pair<int, const char*>, 6> labels{
        {{3, "% FAIL"}, {4, "99.9"}, {6, "90"}, {13, "10"}, {18, "1"}, {23, ".1"}}};
    for (const auto& [row, text] : labels) tvx::print_at(screen, row, 1, text);
}

void draw_age_scale(pc::Screen& screen, const Sheet& s) {
    tvx::print_at(screen, label_row, start_label_column(s.start_exponent),
                  start_label(s.start_exponent));
    for (int j = 1; j <= s.decade_lines; ++j) {
        for (int i = 1; i <= 10; ++i) {
            // The logarithm of i * 10^(j-1) * start: with a start of 100, j = 2 and i = 3 this is
            // ln(3000).
            const double u = std::log(static_cast<double>(i)) + (j - 1) * ln10 + s.ln_start;
            const int x = s.x_of(u);
            if (i < 10) {
                screen.line(x, s.yT, x, s.yB, ink);
                continue;
            }
            // The tenth line closes the decade; it runs 3 pixels below the frame and carries the
            // label. The next decade draws it again as its own i = 1.
            screen.line(x, s.yT, x, s.yB + 3, ink);
            const std::string text = decade_label(s.start_exponent + j);
            const int length = static_cast<int>(text.size());
            // A label centred under the leftmost line starts at column 1 at the least.
            const int column = std::max(column_of_pixel(x, s.cell_w) - length / 2, 1);
            tvx::print_at(screen, label_row, column, text);
        }
    }
}

}  // namespace

void draw_paper(pc::Screen& screen, const Sheet& sheet, const std::string& units) {
    screen.box(sheet.xL, sheet.yT, sheet.xR, sheet.yB, ink, pc::BoxFill::outline);
    draw_probability_scale(screen, sheet);
    draw_age_scale(screen, sheet);
    tvx::print_at(screen, 25, 20, "FAILURE AGE IN " + units);
}

void draw_marker(pc::Screen& screen, int plot, int x, int y) {
    struct Offset {
        int dx, dy;
    };
    static const std::array<Offset, 9> triangle{
        {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}}};
    static const std::array<Offset, 9> diagonal{
        {{-2, -2}, {-1, -1}, {1, -1}, {2, -2}, {0, 0}, {-2, 2}, {-1, 1}, {1, 1}, {2, 2}}};
    static const std::array<Offset, 9> upright{
        {{0, -2}, {0, -1}, {-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}};
    const std::array<Offset, 9>* pattern = nullptr;
    switch (plot) {
        case 1:
            screen.box(x - 2, y - 2, x + 2, y + 2, ink, pc::BoxFill::filled);
            return;
        case 2: {
            const pc::ModeInfo& m = screen.info();
            // Corrects for pixels that are not square on a 4:3 screen: 640 by 350 gives about
            // 0.73, 640 by 480 gives 1.
            const double aspect = 4.0 / 3.0 * m.height_px / m.width_px;
            screen.circle(x, y, 3, ink, aspect);
            return;
        }
        case 3:
            pattern = &triangle;
            break;
        case 4:
            pattern = &diagonal;
            break;
        default:
            pattern = &upright;
            break;
    }
    for (const Offset& o : *pattern) screen.pset(x + o.dx, y + o.dy, ink);
}

void draw_points(pc::Screen& screen, const Sheet& sheet, int plot, const tvx::Estimate& e) {
    for (int r = 0; r < e.R; ++r) {
        // Tested before the coordinates are used, so points that have no place on the paper are
        // skipped, while later points are still drawn.
        if (!tvx::plottable(e.X[r], e.Y[r])) continue;
        const double x = sheet.x_exact(e.X[r]), y = sheet.y_exact(e.Y[r]);
        // A marker this far off the screen draws nothing.
        if (std::abs(x) > far_px || std::abs(y) > far_px) continue;
        draw_marker(screen, plot, nearest(x), nearest(y));
    }
}

namespace {

struct LegendPlace {
    int text_row, text_col, marker_col, marker_row;
};
// Two legends to a row, the fifth alone at the right of row 3; all stay above the frame, which
// begins at row 4.
constexpr std::array<LegendPlace, 5> legend_places{
    {{1, 8, 38, 1}, {1, 44, 74, 1}, {2, 8, 38, 2}, {2, 44, 74, 2}, {3, 44, 74, 3}}};

}  // namespace

void draw_legend(pc::Screen& screen, const Sheet& sheet, int plot, const std::string& part_number,
                 int study_position) {
    // Keeps the index below inside the five places; other plot numbers get no legend.
    if (plot < 1 || plot > 5) return;
    const LegendPlace& p = legend_places[static_cast<std::size_t>(plot - 1)];
    tvx::print_at(
        screen, p.text_row, p.text_col,
        "P/N " + part_number + " STUDY " + tvx::printed(static_cast<float>(study_position)));
    draw_marker(screen, plot, column_centre(p.marker_col, sheet.cell_w),
                row_centre(p.marker_row, sheet.cell_h));
}

void draw_line(pc::Screen& screen, const Sheet& sheet, float a, float b) {
    const LineEnds e = line_ends(sheet, a, b);
    double x1 = sheet.x_exact(e.x1), y1 = sheet.y_exact(e.y1);
    double x2 = sheet.x_exact(e.x2), y2 = sheet.y_exact(e.y2);
    // Must precede the clipping, whose comparisons would give no meaningful result for NaN or
    // infinite ends.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    // Clipping is done on the exact coordinates and rounding follows, so the visible part keeps
    // the slope of the whole line.
    const bool far = std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)}) > far_px;
    if (far && !clip_far(x1, y1, x2, y2)) return;
    screen.line(nearest(x1), nearest(y1), nearest(x2), nearest(y2), ink);
}

}  // namespace lifeplot
