// Drawing speed of the screen model: a chart of 500 points joined by lines, each with its
// marker, as the chart programs draw it; and the PNG of a full screen.
#include <benchmark/benchmark.h>

#include <cmath>

#include "pc/printer.h"
#include "pc/screen.h"

namespace {

void draw_chart(pc::Screen& s) {
    s.set_viewport(184, 39, 592, 95);
    s.set_window(-0.5, -3.5, 500.5, 3.5);
    double prev = 0;
    for (int j = 1; j <= 500; ++j) {
        const double y = 3.0 * std::sin(j * 0.37);
        if (j == 1) {
            s.pset(j, y, 1);
        } else {
            s.line(j - 1, prev, j, y, 1);
        }
        s.draw("BE1 D2 L2 U2 R2");
        s.set_last_point(j, y);
        prev = y;
    }
    s.line(0, 0, 500, 0, 1, pc::LineStyle::of(0xF0F0));
}

void BM_Chart500(benchmark::State& state) {
    pc::Screen s;
    s.set_mode(pc::Mode::cga640);
    for (auto _ : state) {
        draw_chart(s);
        benchmark::DoNotOptimize(s.framebuffer().data());
    }
}
BENCHMARK(BM_Chart500)->Unit(benchmark::kMicrosecond);

void BM_ScreenPng(benchmark::State& state) {
    pc::Screen s;
    s.set_mode(state.range(0) == 0 ? pc::Mode::cga640 : pc::Mode::herc720);
    draw_chart(s);
    for (auto _ : state) benchmark::DoNotOptimize(pc::screen_png(s));
}
BENCHMARK(BM_ScreenPng)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
