// LIFEPLOT's graph: estimation and drawing of five studies of 240 values each on the sheet, the
// estimation alone, and the PNG of the finished sheet in both display types (the transcript
// image, pixels one to one, and the print job, scaled to the monitor's proportions), and the
// sheet in a terminal without images.
#include <benchmark/benchmark.h>

#include <cmath>

#include "painter.h"
#include "pc/fonts.h"
#include "pc/png.h"
#include "pc/screen.h"
#include "sheet.h"
#include "tvx/weibull_estimation.h"
#include "view.h"

namespace {

// Ages from a Weibull distribution (shape 1.5, characteristic life 100), in ascending order,
// every fifth item suspended.
tvx::StudyData study(int index) {
    tvx::StudyData s;
    for (int i = 1; i <= 240; ++i) {
        const double f = (i - 0.5) / 240.0;
        const double age = (100.0 + 20 * index) * std::pow(-std::log(1 - f), 1 / 1.5);
        s.TestValue.push_back(static_cast<float>(age));
        s.ValueState.push_back(i % 5 == 0 ? 'C' : 'F');
    }
    return s;
}

std::vector<tvx::StudyData> five_studies() {
    std::vector<tvx::StudyData> studies;
    for (int i = 0; i < 5; ++i) studies.push_back(study(i));
    return studies;
}

void BM_EstimateFiveStudies(benchmark::State& state) {
    const auto studies = five_studies();
    for (auto _ : state) {
        for (const auto& s : studies) benchmark::DoNotOptimize(tvx::estimate(s, 0));
    }
}
BENCHMARK(BM_EstimateFiveStudies)->Unit(benchmark::kMicrosecond);

// The sheet as the program draws it for ages from 1 over four decades: "H" 720 x 348 with
// 9 x 14 cells, "C" 640 x 200 with 8 x 8 cells.
void draw_sheet(pc::Screen& screen, bool colour, const std::vector<tvx::StudyData>& studies) {
    screen.set_mode(colour ? pc::Mode::cga640 : pc::Mode::herc720);
    const lifeplot::Sheet sheet =
        colour ? lifeplot::make_sheet(8, 8, 0, 4) : lifeplot::make_sheet(9, 14, 0, 4);
    lifeplot::draw_paper(screen, sheet, "HOURS");
    for (int p = 1; p <= 5; ++p) {
        const tvx::Estimate e = tvx::estimate(studies[p - 1], 0);
        lifeplot::draw_points(screen, sheet, p, e);
        lifeplot::draw_legend(screen, sheet, p, "RELAY-K12       ", p);
        if (e.has_line) lifeplot::draw_line(screen, sheet, e.a, e.b);
    }
}

void BM_EstimateAndDrawFiveStudies(benchmark::State& state) {
    const auto studies = five_studies();
    pc::Screen screen(&pc::shared_fonts());
    for (auto _ : state) {
        draw_sheet(screen, state.range(0) == 1, studies);
        benchmark::DoNotOptimize(screen.framebuffer().data());
    }
}
BENCHMARK(BM_EstimateAndDrawFiveStudies)
    ->ArgName("colour")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// Arguments: display ("C" 1, "H" 0) and scale (1 the print job's, 0 one to one).
void BM_SheetPng(benchmark::State& state) {
    pc::Screen screen(&pc::shared_fonts());
    draw_sheet(screen, state.range(0) == 1, five_studies());
    const pc::PngScale scale =
        state.range(1) == 1 ? pc::PngScale::monitor : pc::PngScale::one_to_one;
    pc::PngEncoder encoder;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = encoder.encode(screen, scale).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetPng)
    ->ArgNames({"colour", "print"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The same with a new encoder for every image, as a program that writes one image does.
void BM_SheetPngFreshEncoder(benchmark::State& state) {
    pc::Screen screen(&pc::shared_fonts());
    draw_sheet(screen, state.range(0) == 1, five_studies());
    for (auto _ : state) benchmark::DoNotOptimize(pc::screen_png(screen, pc::PngScale::monitor));
}
BENCHMARK(BM_SheetPngFreshEncoder)
    ->ArgName("colour")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The finished sheet in a terminal without images: the hybrid view at a scale (1 for 80 x 25,
// 2 for 160 x 50) and the bytes of a full redraw on 256 colours.
void BM_SheetInTheTerminal(benchmark::State& state) {
    pc::Screen screen(&pc::shared_fonts());
    draw_sheet(screen, state.range(0) == 1, five_studies());
    const int scale = static_cast<int>(state.range(1));
    std::size_t bytes = 0;
    for (auto _ : state) {
        pc::term::View view = pc::term::hybrid_view(screen, true, scale);
        pc::term::Painter painter(pc::term::ColourLevel::indexed256);
        bytes = painter.paint(view).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetInTheTerminal)
    ->ArgNames({"colour", "scale"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
