// The zone view: one slot's X (or X-bar) chart over the whole screen, drawn over six zone bands
// (A, B, C on each side of the centre line), the zone boundaries labelled in the
// characteristic's units and the zone test's result at the top. On the colour display it is
// the 320 x 200 four-colour screen (bands green, brown, red; points beyond a limit red) with a
// 40-column text grid; otherwise the 720 x 348 screen with band outlines.
#include <string>

#include "multchrt.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/print_at.h"

namespace multchrt {
namespace {

constexpr const char* band_colours = "2 3 1 1 3 2";  // bottom band to top band
constexpr const char* zone_letters = "ABCCBA";       // top band to bottom band
constexpr int default_colour = 1;                    // the mode's highest colour on 720 x 348
const pc::LineStyle point_line_style{0x0AAA};

struct ZoneScreen {
    pc::Screen& screen;
    bool colour;
    std::string scheme;
};

void chart_rectangle(pc::Screen& screen, tvx::CellSize cell) {
    const int cw = cell.width, ch = cell.height;
    const int right = cw == 8 ? cw * 38 - 1 : cw * 78 - 1;
    screen.set_viewport(cw * 9, static_cast<int>(ch * 2.5), right, ch * 23 - 5);
    screen.set_window(0, -0.05, 26, 1.05);
}

void bands(const ZoneScreen& z) {
    for (int a = 1; a <= 6; ++a) {
        const double y1 = (a - 1) / 6.0, y2 = a / 6.0;
        if (z.colour)
            z.screen.box(0, y1, 26, y2, band_colours[2 * (a - 1)] - '0', pc::BoxFill::filled);
        else
            z.screen.box(0, y1, 26, y2, default_colour, pc::BoxFill::outline);
    }
    z.screen.line(0, 0.5, 26, 0.5, z.colour ? 0 : default_colour);
}

void value_axis(const ZoneScreen& z, const tvx::ChartDefinition& def, float lcl, float ucl) {
    pc::Screen& screen = z.screen;
    const int axis_colour = z.colour ? 3 : default_colour;
    screen.line(0, -0.05, 0, 1.05, axis_colour);
    for (int f = 1; f <= 25; ++f) {
        const double half = f % 5 == 0 ? 0.05 : 0.02;
        screen.line(f, 0.5 - half, f, 0.5 + half, axis_colour);
    }
    screen.reset_window();
    screen.reset_viewport();
    const std::string tmpl = tvx::axis_template(def.digits_left, def.decimal_places);
    for (int f = 0; f <= 6; ++f) {
        const float value = lcl + static_cast<float>(f) * (ucl - lcl) / 6;
        tvx::print_at(screen, 22 - 3 * f, 1, tvx::format_template(tmpl, {double(value)}));
    }
    for (int f = 1; f <= 6; ++f)
        tvx::print_at(screen, 3 * f + 2, z.colour ? 40 : 80, std::string(1, zone_letters[f - 1]));
}

int point_colour(const ZoneScreen& z, double y) {
    if (!z.colour) return default_colour;
    if (z.scheme == "M") return 3;
    return y < 0 || y > 1 ? 2 : 0;
}

void points(const ZoneScreen& z, std::span<const float> values, float lcl, float ucl) {
    pc::Screen& screen = z.screen;
    double last_y = 0;
    for (int j = 1; j <= static_cast<int>(values.size()); ++j) {
        const float v = values[static_cast<std::size_t>(j - 1)];
        const double raw = normalised(v, lcl, ucl, -1, 2);
        const double y = raw < 0 ? -0.05 : raw > 1 ? 1.05 : raw;
        const int colour = point_colour(z, raw);
        if (j == 1) {
            screen.pset(j, y, colour);
        } else if (z.colour) {
            screen.line(j - 1, last_y, j, y, 0);
            screen.line(j - 1, last_y, j, y, 2, point_line_style);
        } else {
            screen.line(j - 1, last_y, j, y, default_colour);
        }
        marker(screen, j, y, colour);
        last_y = y;
    }
}

// The zone view of a slot that has nothing to chart: fewer than two points, readings that are
// not numbers, or limits without a spread. The no-report notice stands centred over where
// the chart would be.
void no_chart(const ZoneScreen& z, tvx::CellSize cell) {
    no_report_notice(z.screen, cell.width == 8 ? 18 : 38);
}

}  // namespace

void DrawZoneChart(State& state, int slot_number) {
    pc::Screen& screen = state.machine.screen();
    const ChartSlot& slot = state.slots[static_cast<std::size_t>(slot_number - 1)];
    const bool colour = state.display == tvx::Display::colour;
    screen.set_mode(pc::Mode::text80);
    screen.set_mode(colour ? pc::Mode::cga320 : pc::Mode::herc720);
    if (colour) screen.set_background(0);
    const ZoneScreen z{screen, colour, state.block.ColourScheme};

    const int count = slot.series.count;
    state.block.PointCount = count;
    const tvx::ControlLimitSet limits =
        tvx::ControlLimits(slot.definition, slot.series, state.sample_size);
    if (count < 2 || slot.series.unreadable || !limits.has_spread()) {
        no_chart(z, state.cell);
    } else {
        chart_rectangle(screen, state.cell);
        bands(z);
        value_axis(z, slot.definition, limits.lcl_x, limits.ucl_x);
        chart_rectangle(screen, state.cell);
        points(z, slot.series.point_values(), limits.lcl_x, limits.ucl_x);
        screen.reset_window();
        screen.reset_viewport();
        const int code =
            tvx::ZoneTest(limits.lcl_x, limits.ucl_x, tvx::zone_test_count(limits, count),
                          slot.series.point_values());
        const tvx::ZoneMessage m = tvx::zone_message(code);
        if (code != 0) tvx::print_at(screen, 2, 10, std::string(m.first) + " " + m.second);
    }
    tvx::print_at(screen, 1, 1, slot.definition.name.substr(0, 15));
}

}  // namespace multchrt
