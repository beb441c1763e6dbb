// The four-chart view: the frame, then per panel the X-bar (or X) chart above its R (or moving
// range) chart with the characteristic's caption and the zone test's result, the capability
// summary, or the no-report notice. Charts are drawn on a normalised scale, the lower limit at
// 0 and the upper at 1, everything in the screen's default colour.
#include <cmath>
#include <string>

#include "multchrt.h"
#include "pc/machine.h"
#include "tvx/print_at.h"

namespace multchrt {
namespace {

constexpr int default_colour = 1;
const pc::LineStyle dashed{0xF0F0};

struct AreaRows {
    int top, bottom;
    double x1, x2, y1, y2;  // chart coordinates, y upward
};
// Areas 1 (X chart), 2 (R chart) and 3 (capability picture).
constexpr AreaRows areas[] = {
    {2, 10, -0.5, 26.5, -0.2, 1.2},
    {11, 16, -0.5, 26.5, -0.2, 1.2},
    {2, 16, -1, 26, -0.7, 1.7},
};

// A box between the centres of two text cells.
void cell_box(pc::Screen& screen, tvx::CellSize cell, int col1, int row1, int col2, int row2) {
    const auto x = [&](int col) { return cell.width * (col - 0.5); };
    const auto y = [&](int row) { return cell.height * (row - 0.5); };
    screen.box(x(col1), y(row1), x(col2), y(row2), default_colour, pc::BoxFill::outline);
}

void frame(pc::Screen& screen, tvx::CellSize cell) {
    cell_box(screen, cell, 2, 1, 78, 25);
    cell_box(screen, cell, 2, 22, 78, 25);
    for (int col : {21, 40, 59}) {
        const double x = cell.width * (col - 0.5);
        screen.line(x, cell.height * 0.5, x, cell.height * 21.5, default_colour);
    }
}

void dashed_line(pc::Screen& screen, double y) {
    screen.line(1, y, 26, y, default_colour, dashed);
}

// The values from number `first` on at x = their number, joined by solid lines, each with its
// marker.
void plot_points(pc::Screen& screen, std::span<const float> values, int first, float lower,
                 float upper) {
    double last_y = 0;
    for (int j = first; j <= static_cast<int>(values.size()); ++j) {
        const double y =
            normalised(values[static_cast<std::size_t>(j - 1)], lower, upper, -0.075, 1.075);
        if (j > first) screen.line(j - 1, last_y, j, y, default_colour);
        marker(screen, j, y, default_colour);
        last_y = y;
    }
}

void DrawXChart(State& s, int slot, float lcl, float ucl, std::span<const float> points) {
    pc::Screen& screen = s.machine.screen();
    ChartArea(screen, s.cell, slot, 1);
    for (double y : {0.0, 1.0, 0.5}) dashed_line(screen, y);
    plot_points(screen, points, 1, lcl, ucl);
}

void DrawRChart(State& s, int slot, const tvx::ControlLimitSet& limits,
                std::span<const float> spreads) {
    pc::Screen& screen = s.machine.screen();
    ChartArea(screen, s.cell, slot, 2);
    dashed_line(screen, 0);
    dashed_line(screen, 1);
    dashed_line(screen, normalised(limits.centre_r, 0, limits.ucl_r, -0.075, 1.075));
    // The first moving range of individual readings is not drawn.
    plot_points(screen, spreads, s.sample_size == 1 ? 2 : 1, 0, limits.ucl_r);
}

// The caption of a slot, or the notice when it has no report.
void NoReport(State& s, int slot, const std::string& name) {
    pc::Screen& screen = s.machine.screen();
    const int c = panel_column(slot);
    if (name.compare(0, 3, "N/A") != 0)
        tvx::print_at(screen, 17, c, "CHAR: " + name.substr(0, 12));
    else
        no_report_notice(screen, c + 3);
}

void zone_result(State& s, int slot, const tvx::ControlLimitSet& limits,
                 const tvx::ChartSeries& series) {
    const int code =
        tvx::ZoneTest(limits.lcl_x, limits.ucl_x, tvx::zone_test_count(limits, series.count),
                      series.point_values());
    const tvx::ZoneMessage m = tvx::zone_message(code);
    if (code == 0) return;
    pc::Screen& screen = s.machine.screen();
    tvx::print_at(screen, 19, panel_column(slot), m.first);
    tvx::print_at(screen, 20, panel_column(slot), m.second);
}

void draw_panel(State& s, int x) {
    const ChartSlot& slot = s.slots[static_cast<std::size_t>(x - 1)];
    pc::Screen& screen = s.machine.screen();
    std::string name = slot.definition.name;
    if (slot.series.count < 2 || slot.series.unreadable) name = "N/A";
    if (name.compare(0, 3, "N/A") == 0) return NoReport(s, x, name);
    if (slot.view == View::xr) {
        const tvx::ControlLimitSet limits =
            tvx::ControlLimits(slot.definition, slot.series, s.sample_size);
        DrawXChart(s, x, limits.lcl_x, limits.ucl_x, slot.series.point_values());
        DrawRChart(s, x, limits, slot.series.spread_values());
        screen.reset_window();
        screen.reset_viewport();
        NoReport(s, x, name);
        zone_result(s, x, limits, slot.series);
    } else {
        const tvx::Capability c = tvx::CapabilityFigures(slot.series, s.sample_size);
        const std::string& t = slot.definition.value_template;
        CapabilityPanel(screen, s.cell, slot.definition.spec.LS, slot.definition.spec.US, c.mean,
                        c.sigma, x, name, t.substr(0, t.find_last_not_of(' ') + 1));
    }
    screen.reset_window();
    screen.reset_viewport();
}

}  // namespace

void ChartArea(pc::Screen& screen, tvx::CellSize cell, int slot, int area) {
    const AreaRows& a = areas[area - 1];
    const int first_col = 19 * slot - 16, last_col = 19 * slot + 1;
    screen.set_viewport(cell.width * (first_col - 1), cell.height * (a.top - 1),
                        cell.width * last_col - 1, cell.height * a.bottom - 1);
    screen.set_window(a.x1, a.y1, a.x2, a.y2);
}

void marker(pc::Screen& screen, double x, double y, int colour) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    screen.set_last_point(x, y);
    screen.draw("C" + std::to_string(colour) + "BE1 D2 L2 U2 R2");
    screen.pset(x, y, colour);
}

double normalised(float value, float lower, float upper, double below, double above) {
    if (std::isnan(value)) return value;
    if (upper == lower) return value < lower ? below : value > upper ? above : 0.5;
    const double y = (static_cast<double>(value) - lower) / (static_cast<double>(upper) - lower);
    return y < 0 ? below : y > 1 ? above : y;
}

int panel_column(int slot) {
    return 19 * slot - 16;
}

void no_report_notice(pc::Screen& screen, int col) {
    tvx::print_at(screen, 5, col, "  NO REPORT  ");
    tvx::print_at(screen, 8, col, "NO SUCH CHAR.");
    tvx::print_at(screen, 10, col, "     OR");
    tvx::print_at(screen, 12, col, "2 POINTS MIN");
}

void DrawFourCharts(State& state) {
    pc::Screen& screen = state.machine.screen();
    screen.set_mode(pc::Mode::text80);
    screen.set_mode(tvx::graph_mode(state.display));
    frame(screen, state.cell);
    for (int x = 1; x <= slot_count; ++x) draw_panel(state, x);
}

}  // namespace multchrt
