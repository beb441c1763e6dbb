// The chart screen's picture: the title and identification rows, the upper chart of the
// transformed means and the lower chart of the ranges, the limit texts built from the limits,
// the product list, the window moves and the key summary. Everything is drawn through
// pc::Screen in the character grid and cell size of the graphics mode already set.
//
// Flow: draw_chart ("INIT") → per command move_window, page_products, or the key summary
// (show_key_summary, then hide_key_summary after a key).
#pragma once

#include <string>
#include <string_view>

#include "chart_data.h"
#include "pc/screen.h"

namespace shortrun {

// What the chart shows; the window and list state live in ChartState.
struct ChartView {
    int AnalysisType = 0;
    bool mvg = false;
    const ProductEntries& products;
    int product_count = 0;
    const ChartPointTable& points;
};

enum class ChartCommand { none, left, lfast, right, rfast, pgup, pgdn, menu, exit, print };
// The command of a key as WaitKey returns it ("" or one byte, or 0 and the scan code).
ChartCommand chart_command(std::string_view key);

inline constexpr int window_points = 50;

// The number template for a pair of limits: whole positions for the larger of the two, a sign
// place, and the decimals the spread asks for; "N/A" when the limits lie closer than
// 9.9 x 5E-10 or are not numbers.
std::string limit_template(float ucl, float lcl);
// "   UCL = " and the value in the template; with "N/A" the value in its plain printed form.
std::string limit_text(std::string_view label, const std::string& tmpl, float value);

// "INIT": header, limit texts, the first window of points and the product list.
void draw_chart(pc::Screen& screen, const ChartView& view, ChartState& chart);
// "LEFT", "LFAST", "RIGHT", "RFAST": moves the window, shifts the picture and draws the points
// it uncovers. Does nothing when the window cannot move that way.
void move_window(pc::Screen& screen, const ChartView& view, ChartState& chart,
                 ChartCommand command);
// "PGUP", "PGDN": four products up or down the list.
void page_products(pc::Screen& screen, const ChartView& view, ChartState& chart,
                   ChartCommand command);

// The key summary over the middle of the chart; returns the picture it covered.
pc::PixelBlock show_key_summary(pc::Screen& screen);
void hide_key_summary(pc::Screen& screen, const pc::PixelBlock& saved);

// y of a value on a chart of scale s (a sixth of the limits' spread), before clamping; a zero
// scale leaves 0 at 0 and puts anything else beyond the chart.
double chart_y(double value, double scale);

}  // namespace shortrun
