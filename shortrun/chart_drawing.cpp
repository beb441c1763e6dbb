// The chart screen's picture, drawn in the graphics mode's own character cells.
#include "chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "tvx/format.h"
#include "tvx/print_at.h"

namespace shortrun {

namespace {

constexpr int first_column = 24;  // visible position j stands in column 24 + j
constexpr int line_colour = 1;
constexpr int list_rows = 4;  // products shown at once, rows 22 to 25

// Points first..first + count - 1 (point numbers) shown from window position `position`.
struct Span {
    int first, position, count;
};

// One of the two charts: its text rows, world window, axis and clamping.
struct Chart {
    // Both viewports are 7 text rows high and 7 units tall, so one unit is one row. On the upper
    // chart +3 falls in the middle of row 6, 0 in row 9 and -3 in row 12; on the lower one 6, 3
    // and 0 fall in rows 14, 17 and 20. The rows in write_limit_marks and write_limits rely on
    // this.
    int top_row, bottom_row;  // viewport from top_row * ch - w to bottom_row * ch - w
    double y_low, y_high;     // world window
    double axis_top;          // the axis runs from y_low to here
    int tick_low, tick_high;
    double mark_low, mark_high;    // the limit marks
    double clamp_low, clamp_high;  // where values beyond the marks are drawn
};
constexpr Chart upper_chart{5, 12, -3.5, 3.5, 3.5, -3, 3, -3, 3, -3.25, 3.25};
constexpr Chart lower_chart{13, 20, -0.5, 6.5, 6.6, 0, 6, 0, 6, -0.25, 6.25};

int cell_w(const pc::Screen& screen) {
    return screen.info().cell_w;
}
int cell_h(const pc::Screen& screen) {
    return screen.info().cell_h;
}
// The charts sit one pixel higher on the 8-pixel cell.
int offset_w(const pc::Screen& screen) {
    return cell_h(screen) == 14 ? 0 : 1;
}

const char* chart_name(int analysis_type) {
    switch (analysis_type) {
        case 1:
            return "DELTA CHART";
        case 2:
            return "SHORT RUNS CHART";
        default:
            return "STANDARDIZED CHART";
    }
}

const ChartPoint& point_of(const ChartView& view, int number) {
    return view.points[static_cast<std::size_t>(number)];
}

void set_chart(pc::Screen& screen, const Chart& chart) {
    const int cw = cell_w(screen), ch = cell_h(screen), w = offset_w(screen);
    // The viewport is 51 cells wide and the window 51 units, so one unit is one column and x = j
    // lies in the middle of column 24 + j, under the letters of write_identification. With 8-pixel
    // cells, x = 1 is 184 + 1.5 * 8 = 196, inside column 25 (pixels 192 to 199).
    screen.set_viewport(23 * cw, chart.top_row * ch - w, 74 * cw, chart.bottom_row * ch - w);
    screen.set_window(-0.5, chart.y_low, 50.5, chart.y_high);
}

void draw_axis(pc::Screen& screen, const Chart& chart) {
    screen.line(0, chart.y_low, 0, chart.axis_top, line_colour);
    for (int k = chart.tick_low; k <= chart.tick_high; ++k)
        screen.line(-0.5, k, 0.5, k, line_colour);
}

// On the upper chart 3 stays at 3, while 4.2 is drawn at 3.25, just outside the mark but still
// inside the window. Infinities from chart_y end up there too. NaN fails both comparisons and
// passes through for draw_series to test.
double clamped(const Chart& chart, double y) {
    if (y < chart.mark_low) return chart.clamp_low;
    if (y > chart.mark_high) return chart.clamp_high;
    return y;
}

// A 3 x 3 outline around the point just drawn; the graphics cursor goes back onto the point.
void draw_marker(pc::Screen& screen, double x, double y) {
    // Relative to the graphics cursor, which must stand on the point: BE1 moves to the upper right
    // corner without drawing, then 2 down, left, up and right close the square.
    screen.draw("BE1 D2 L2 U2 R2");
    screen.set_last_point(x, y);
}

// The centre line across the span, then its points from the `skip`-th on, each joined to the
// one before it. A value with no defined result (NaN) is left out and breaks the line.
template <class YOf>
void draw_series(pc::Screen& screen, const Chart& chart, const Span& span, double centre, int skip,
                 const YOf& y_of) {
    // Half a position is added on each side so the centre line fills whole columns: 3 points from
    // position 1 give a line from 0.5 to 3.5.
    const double x0 = span.position - 0.5;
    screen.line(x0, centre, x0 + span.count, centre, line_colour);
    bool joined = false;
    double last_x = 0, last_y = 0;
    for (int j = skip; j < span.count; ++j) {
        const double x = span.position + j;
        const double y = clamped(chart, y_of(span.first + j));
        if (std::isnan(y)) {
            joined = false;
            continue;
        }
        // The first point of the span, or the first after a gap, has nothing to join and is set
        // alone. Either call ends on the point, where draw_marker starts.
        if (joined)
            screen.line(last_x, last_y, x, y, line_colour);
        else
            screen.pset(x, y, line_colour);
        draw_marker(screen, x, y);
        joined = true;
        last_x = x;
        last_y = y;
    }
}

// The points stand off the centre line in sixths of the limits' spread, so that the UCL and
// LCL marks at +3 and -3 hold on every chart, also on a Delta chart centred away from 0.
void draw_upper(pc::Screen& screen, const ChartView& view, const ChartState& chart,
                const Span& span, bool init) {
    set_chart(screen, upper_chart);
    if (init) draw_axis(screen, upper_chart);
    // With limits 16 and 4 around a centre of 10, s is 2: a value of 15 stands at 2.5, and 17
    // comes to 3.5 and is clamped to 3.25. The centre line itself is therefore at 0.
    const double cl = chart.upper_cl;
    const double s = (double(chart.upper_ucl) - chart.upper_lcl) / 6;
    draw_series(screen, upper_chart, span, 0, 0,
                [&](int i) { return chart_y(point_of(view, i).upper - cl, s); });
}

// On individual readings the first point of a span has no moving range of its own to show.
void draw_lower(pc::Screen& screen, const ChartView& view, const ChartState& chart,
                const Span& span, bool init) {
    set_chart(screen, lower_chart);
    if (init) draw_axis(screen, lower_chart);
    // Heights here count from the LCL, not the centre, so LCL is 0 and UCL is 6. With limits 0 and
    // 12 and a centre of 5, s is 2 and the centre line lies at 2.5; it need not be halfway up.
    const double lcl = chart.lower_lcl;
    const double s = (double(chart.lower_ucl) - lcl) / 6;
    draw_series(screen, lower_chart, span, chart_y(chart.lower_cl - lcl, s), view.mvg ? 1 : 0,
                [&](int i) { return chart_y(point_of(view, i).lower - lcl, s); });
}

void write_counter(pc::Screen& screen, const ChartState& chart) {
    const int n = chart.point_count;
    const int last = std::min(chart.first_shown + window_points - 1, n);
    tvx::print_at(screen, 1, 50,
                  tvx::format_template("Samples ### to ###    of ###",
                                       {double(chart.first_shown), double(last), double(n)}));
}

void write_identification(pc::Screen& screen, const ChartView& view, const Span& span) {
    for (int j = 0; j < span.count; ++j) {
        const ChartPoint& p = point_of(view, span.first + j);
        const int col = first_column + span.position + j;
        tvx::print_at(screen, 2, col, std::string(1, p.letter));
        tvx::print_at(screen, 3, col, std::string(1, p.characteristic_digit));
        tvx::print_at(screen, 4, col, std::string(1, p.study_digit));
    }
}

// The "-" marks of the limits over the newly exposed columns.
void write_limit_marks(pc::Screen& screen, int position, int count) {
    // A negative count would turn into an enormous length in the std::string constructor below.
    if (count <= 0) return;
    for (int row : {6, 12, 14, 20})
        tvx::print_at(screen, row, first_column + position, std::string(count, '-'));
}

// Text goes first, so the axes, lines and markers are drawn over the cells it fills. The span may
// include a point that is already on screen, while the exposed range covers only new columns,
// because the older limit marks moved along with the picture. The viewport is reset at the end,
// since shift_picture counts its pixels from the corner of the screen.
void draw_span(pc::Screen& screen, const ChartView& view, const ChartState& chart, const Span& span,
               int exposed_position, int exposed_count, bool init) {
    write_counter(screen, chart);
    write_identification(screen, view, span);
    write_limit_marks(screen, exposed_position, exposed_count);
    draw_upper(screen, view, chart, span, init);
    draw_lower(screen, view, chart, span, init);
    screen.reset_viewport();
}

void write_limits(pc::Screen& screen, int first_row, float ucl, float cl, float lcl) {
    // One template built from the two outer limits serves all three numbers, so they show the same
    // number of decimals.
    const std::string tmpl = limit_template(ucl, lcl);
    tvx::print_at(screen, first_row, 5, limit_text("   UCL = ", tmpl, ucl));
    tvx::print_at(screen, first_row + 3, 5, limit_text("CENTER = ", tmpl, cl));
    tvx::print_at(screen, first_row + 6, 5, limit_text("   LCL = ", tmpl, lcl));
}

void write_header(pc::Screen& screen, const ChartView& view, const ChartState& chart) {
    tvx::print_at(screen, 1, 10, chart_name(view.AnalysisType));
    if (chart.truncated) tvx::print_at(screen, 1, 31, "FIRST 500 POINTS");
    tvx::print_at(screen, 2, 1, "PRODUCT:");
    tvx::print_at(screen, 3, 1, "CHARACTERISTIC:");
    tvx::print_at(screen, 4, 1, "STUDY:");
    write_limits(screen, 6, chart.upper_ucl, chart.upper_cl, chart.upper_lcl);
    write_limits(screen, 14, chart.lower_ucl, chart.lower_cl, chart.lower_lcl);
}

std::string padded(std::string text, std::size_t width) {
    // resize cuts as well as fills, so a long name cannot run into the next column of the list.
    text.resize(width, ' ');
    return text;
}

void write_product_lines(pc::Screen& screen, const ChartView& view, const ChartState& chart) {
    const int last = std::min(chart.list_top + list_rows - 1, view.product_count);
    for (int p = chart.list_top; p <= last; ++p) {
        const ProductEntry& e = view.products[static_cast<std::size_t>(p)];
        const int row = 22 + p - chart.list_top;
        tvx::print_at(screen, row, 1, padded(e.product, 16));
        tvx::print_at(screen, row, 21, std::string(1, e.letter));
        for (int k = 1; k <= std::min(e.char_count(), max_characteristics); ++k) {
            const std::size_t at = static_cast<std::size_t>(4 * (k - 1));
            // short_names may be shorter than the flags suggest; substr throws when it starts
            // beyond the end, so a missing name becomes blanks.
            const std::string name = at < e.short_names.size() ? e.short_names.substr(at, 4) : "";
            tvx::print_at(screen, row, 26 + 5 * (k - 1), padded(name, 4));
        }
    }
}

}  // namespace

ChartCommand chart_command(std::string_view key) {
    if (key == "P" || key == "p") return ChartCommand::print;
    // Special keys arrive as two bytes, a 0 and the scan code; the size is tested before the
    // second byte is read. Keys without a command give none, on which the caller keeps waiting.
    if (key.size() != 2 || key[0] != '\0') return ChartCommand::none;
    switch (key[1]) {
        case pc::key::left:
            return ChartCommand::left;
        case pc::key::ctrl_left:
            return ChartCommand::lfast;
        case pc::key::right:
            return ChartCommand::right;
        case pc::key::ctrl_right:
            return ChartCommand::rfast;
        case pc::key::pgup:
            return ChartCommand::pgup;
        case pc::key::pgdn:
            return ChartCommand::pgdn;
        case pc::key::f1:
            return ChartCommand::menu;
        case pc::key::f2:
            return ChartCommand::exit;
        case pc::key::down:
            return ChartCommand::print;  // the Down arrow
        default:
            return ChartCommand::none;
    }
}

double chart_y(double value, double scale) {
    if (std::isnan(value) || std::isnan(scale)) return std::numeric_limits<double>::quiet_NaN();
    // When the limits coincide the scale is 0, and dividing would turn a value on the line into 0
    // / 0. Such a value stays at 0 and others go to plus or minus infinity, which clamped brings
    // to the chart's edge. An infinite scale is treated alike, as dividing by it would flatten
    // finite values onto the line.
    if (scale == 0 || !std::isfinite(scale)) {
        if (value == 0) return 0;
        return value > 0 ? std::numeric_limits<double>::infinity()
                         : -std::numeric_limits<double>::infinity();
    }
    return value / scale;
}

namespace {

// Whole digits of |v|: INT(log10 |v|) + 1 from 1 up, else 1.
int whole_digits(double v) {
    v = std::abs(v);
    return v >= 1 ? static_cast<int>(std::floor(std::log10(v))) + 1 : 1;
}

}  // namespace

std::string limit_template(float ucl, float lcl) {
    if (!std::isfinite(ucl) || !std::isfinite(lcl)) return "N/A";
    const double d = (double(ucl) - lcl) / 9.9;
    // This also catches equal and reversed limits, whose logarithm below would be infinite or
    // undefined. It bounds the decimals too: the smallest d let through gives 10.
    if (d < double(5E-10f)) return "N/A";
    std::string tmpl(static_cast<std::size_t>(std::max(whole_digits(lcl), whole_digits(ucl)) + 1),
                     '#');
    // The spread of the limits picks the decimals. Limits 12.5 and 7.5 give d = 0.505, one decimal
    // and "###.#"; 40 and 10 give d = 3.03, exponent 0 and the special case "###.##"; 400 and 100
    // give d = 30.3, a negative count and plain "####". The whole part has one place more than the
    // longer limit has digits.
    const int decimals = -static_cast<int>(std::floor(std::log10(d)));
    if (decimals > 0) tmpl += "." + std::string(static_cast<std::size_t>(decimals), '#');
    if (decimals == 0) tmpl += ".##";
    return tmpl;
}

std::string limit_text(std::string_view label, const std::string& tmpl, float value) {
    // "N/A" is a signal between these two functions and is not printed: the value then appears in
    // its plain number form. Otherwise the label is part of the template, so it must not contain
    // field characters such as '#'.
    if (tmpl == "N/A") return std::string(label) + tvx::number_text(value);
    return tvx::format_template(std::string(label) + tmpl, {double(value)});
}

// Expects a cleared screen in graphics mode and finished limits. It sets the window and list
// position that move_window and page_products later change, and is the one caller that has the
// axes drawn. Without points, first_shown is 1 and last_shown 0, so window_step returns 0 for
// every command and the message stays.
void draw_chart(pc::Screen& screen, const ChartView& view, ChartState& chart) {
    write_header(screen, view, chart);
    chart.first_shown = 1;
    chart.last_shown = std::min(window_points, chart.point_count);
    chart.step = 0;
    if (chart.point_count > 0) {
        const int count = chart.last_shown;
        draw_span(screen, view, chart, {1, 1, count}, 1, count, true);
    } else {
        tvx::print_at(screen, 8, 30, "NO VALID SAMPLES IN THE SELECTED RANGES");
    }
    chart.list_top = 1;
    tvx::print_at(screen, 21, 1,
                  "PRODUCT           CODE   CH1  CH2  CH3  CH4  CH5  CH6  CH7  CH8  CH9  CH10");
    write_product_lines(screen, view, chart);
}

namespace {

// The step is cut to what is left on that side: with 120 points and last_shown 100, a fast move
// right gives 20, not 25. Both ends of the window later move by this same step, which keeps its
// width and keeps it within the points.
int window_step(const ChartState& chart, ChartCommand command) {
    const int n = chart.point_count;
    switch (command) {
        case ChartCommand::left:
            return chart.first_shown > 1 ? 1 : 0;
        case ChartCommand::lfast:
            return std::max(0, std::min(25, chart.first_shown - 1));
        case ChartCommand::right:
            return chart.last_shown < n ? 1 : 0;
        case ChartCommand::rfast:
            return std::max(0, std::min(25, n - chart.last_shown));
        default:
            return 0;
    }
}

// Shifts the picture between the axis and the right edge by `step` columns: right when the
// window moved left, left when it moved right. The part that stays visible is copied, the
// area cleared and the copy put back at its new place.
void shift_picture(pc::Screen& screen, int step, bool to_right) {
    const int cw = cell_w(screen), ch = cell_h(screen);
    // The area covers rows 2 to 20, so the counter in row 1 and the product list stay put, and it
    // starts right of the axis line, which is why moves need not draw the axis again. With 8-pixel
    // cells and a step of 25 to the right, pixels 191 to 391 are kept and put back at 391, ending
    // at 591.
    const int x1 = first_column * cw - 1, y1 = ch, x2 = 74 * cw - 1, y2 = 20 * ch - 1;
    const int shift = step * cw;
    const pc::PixelBlock kept = to_right ? screen.get_block(x1, y1, x2 - shift, y2)
                                         : screen.get_block(x1 + shift, y1, x2, y2);
    screen.clear_block(x1, y1, x2, y2);
    screen.put_block(to_right ? x1 + shift : x1, y1, kept);
}

}  // namespace

void move_window(pc::Screen& screen, const ChartView& view, ChartState& chart,
                 ChartCommand command) {
    const int step = window_step(chart, command);
    chart.step = step;
    if (step == 0) return;
    const bool left = command == ChartCommand::left || command == ChartCommand::lfast;
    chart.first_shown += left ? -step : step;
    chart.last_shown += left ? -step : step;
    shift_picture(screen, step, left);
    if (left) {
        // The span takes one point more than the step, the one that stood at the edge before, so a
        // line can start from it. From first_shown 40, a step of 25 gives points 15 to 40 at
        // positions 1 to 26, with new marks at positions 1 to 25.
        draw_span(screen, view, chart, {chart.first_shown, 1, step + 1}, 1, step, false);
    } else {
        // The mirror case: the span starts with the former last point, now at window_points -
        // step, and the exposed columns begin one position after it.
        const Span span{chart.last_shown - step, window_points - step, step + 1};
        draw_span(screen, view, chart, span, window_points + 1 - step, step, false);
    }
}

// With 10 products the list starts at 1, 5 and 9; a further PgDn finds 9 + 4 above 10 and stays.
// The command none moves nothing and just writes the current page again. Rows are blanked first
// because the last page may be shorter.
void page_products(pc::Screen& screen, const ChartView& view, ChartState& chart,
                   ChartCommand command) {
    if (command == ChartCommand::pgdn && chart.list_top + list_rows <= view.product_count)
        chart.list_top += list_rows;
    if (command == ChartCommand::pgup) chart.list_top = std::max(1, chart.list_top - list_rows);
    for (int row = 22; row <= 25; ++row) tvx::print_at(screen, row, 1, std::string(75, ' '));
    write_product_lines(screen, view, chart);
}

pc::PixelBlock show_key_summary(pc::Screen& screen) {
    const int cw = cell_w(screen), ch = cell_h(screen);
    constexpr int c0 = 35, r0 = 10;
    const int x1 = (c0 - 1) * cw - 20, x2 = (c0 + 23) * cw + 20;
    const int y1 = r0 * ch - 20, y2 = (r0 + 7) * ch + 20;
    // The block's corners are pixels of the whole screen, so a viewport must not shift them. The
    // area is copied before it is cleared; the caller keeps the copy and gives it to
    // hide_key_summary in the same screen mode.
    screen.reset_viewport();
    pc::PixelBlock saved = screen.get_block(x1, y1, x2, y2);
    screen.clear_block(x1, y1, x2, y2);
    screen.box(x1 + 10, y1 + 10, x2 - 10, y2 - 10, line_colour, pc::BoxFill::outline);
    // Codes 1A and 1B are the right and left arrows in the PC's character set.
    const std::string right(1, '\x1a'), left(1, '\x1b');
    tvx::print_at(screen, 11, 45, "MENU");
    tvx::print_at(screen, 12, c0, "< " + right + " >    1 Sample Right");
    tvx::print_at(screen, 13, c0, "< " + left + " >    1 Sample Left");
    tvx::print_at(screen, 14, c0, "<Ctrl " + right + "> 25 Samp. Right");
    tvx::print_at(screen, 15, c0, "<Crtl " + left + "> 25 Samp. Left");
    tvx::print_at(screen, 16, c0, "<PgUp>   Prod. List Up");
    tvx::print_at(screen, 17, c0, "<PgDn>   Prod. List Down");
    tvx::print_at(screen, 18, c0, "< P >    Print Chart");
    return saved;
}

void hide_key_summary(pc::Screen& screen, const pc::PixelBlock& saved) {
    // The block carries its own position and size. The far corner is inclusive, hence the - 1: a
    // start of 252 and a width of 233 end at 484.
    screen.clear_block(saved.x_px, saved.y_px, saved.x_px + saved.width - 1,
                       saved.y_px + saved.height - 1);
    screen.put_block(saved.x_px, saved.y_px, saved);
}

}  // namespace shortrun
