// LIFEPLOT's graph: estimation and drawing of five studies of 240 values each on the 720 x 348
// sheet, and the estimation alone.
#include <benchmark/benchmark.h>

#include <cmath>

#include "estimation.h"
#include "pc/fonts.h"
#include "pc/screen.h"
#include "sheet.h"

namespace {

// Ages from a Weibull distribution (shape 1.5, characteristic life 100), in ascending order,
// every fifth item suspended.
lifeplot::StudyData study(int index) {
    lifeplot::StudyData s;
    for (int i = 1; i <= 240; ++i) {
        const double f = (i - 0.5) / 240.0;
        const double age = (100.0 + 20 * index) * std::pow(-std::log(1 - f), 1 / 1.5);
        s.TestValue.push_back(static_cast<float>(age));
        s.ValueState.push_back(i % 5 == 0 ? 'C' : 'F');
    }
    return s;
}

void BM_EstimateFiveStudies(benchmark::State& state) {
    std::vector<lifeplot::StudyData> studies;
    for (int i = 0; i < 5; ++i) studies.push_back(study(i));
    for (auto _ : state) {
        for (const auto& s : studies) benchmark::DoNotOptimize(lifeplot::estimate(s, 0));
    }
}
BENCHMARK(BM_EstimateFiveStudies)->Unit(benchmark::kMicrosecond);

void BM_EstimateAndDrawFiveStudies(benchmark::State& state) {
    std::vector<lifeplot::StudyData> studies;
    for (int i = 0; i < 5; ++i) studies.push_back(study(i));
    pc::Screen screen(&pc::shared_fonts());
    const lifeplot::Sheet sheet = lifeplot::make_sheet(9, 14, -1, 4);
    for (auto _ : state) {
        screen.set_mode(pc::Mode::herc720);
        lifeplot::draw_paper(screen, sheet, "HOURS");
        for (int p = 1; p <= 5; ++p) {
            const lifeplot::Estimate e = lifeplot::estimate(studies[p - 1], 0);
            lifeplot::draw_points(screen, sheet, p, e);
            lifeplot::draw_legend(screen, sheet, p, "PUMP-100        ", p);
            if (e.has_line) lifeplot::draw_line(screen, sheet, e.a, e.b);
        }
        benchmark::DoNotOptimize(screen.framebuffer().data());
    }
}
BENCHMARK(BM_EstimateAndDrawFiveStudies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
