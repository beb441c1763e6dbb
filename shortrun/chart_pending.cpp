// TEMPORARY: stands in for the chart until the chart points, limits and chart screen are
// written. It builds no points and shows one line that waits for F2, so the reports can be
// walked through. Remove this file when chart.cpp lands.
#include "chart.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/frame.h"

namespace shortrun {

void BuildChartPoints(State& state) {
    state.chart.point_count = 0;
    state.chart.product_count = static_cast<float>(state.ProductCount);
}

void ComputeLimits(State&) {}

void ShowChart(State& state) {
    pc::Screen& screen = state.machine.screen();
    screen.cls();
    print_at(state, 12, 20, "CHART NOT AVAILABLE YET - F2 BACK");
    while (tvx::WaitKey(state.machine) != pc::extended(pc::key::f2)) {
    }
}

}  // namespace shortrun
