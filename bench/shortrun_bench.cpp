// SHORTRUN's chart: building the points and limits of a full selection (10 products x 5
// studies x 10 characteristics x 25 samples of 5 measurements), held in memory and read from
// study files through the program state, and drawing the chart screen with its window moves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chart.h"
#include "chart_drawing.h"
#include "pc/fonts.h"
#include "pc/machine.h"
#include "pc/screen.h"
#include "shortrun.h"
#include "statistics.h"

namespace {

using namespace shortrun;

constexpr int chars = 10, samples = 25, n = 5;

// Every study holds the same 25 samples; the measurements vary by sample and characteristic.
class SameStudies : public StudySource {
  public:
    SameStudies() {
        for (int i = 1; i <= samples; ++i) {
            tvx::SampleRecord r;
            r.blocks.resize(chars);
            for (int k = 0; k < chars; ++k) {
                r.blocks[static_cast<std::size_t>(k)].Flag = 'T';
                for (int j = 0; j < n; ++j)
                    r.blocks[static_cast<std::size_t>(k)].Measurement[static_cast<std::size_t>(j)] =
                        10 + 0.1f * static_cast<float>(std::sin(i * 7 + j * 3 + k));
            }
            records_.push_back(r);
        }
    }
    long open(const ProductEntry&, int) override { return samples; }
    tvx::SampleRecord read(long sample, int, int) override { return record(sample); }
    const tvx::SampleRecord& record(long sample) const {
        return records_[static_cast<std::size_t>(sample - 1)];
    }
    void close() override {}

  private:
    std::vector<tvx::SampleRecord> records_;
};

struct Selected {
    ProductEntries products{};
    StudyNumberTable studies{};
    TargetTable xdb{}, spread{};
    ChartPointTable points;
    ChartState chart;

    explicit Selected(int char_count) {
        for (int p = 1; p <= max_products; ++p) {
            ProductEntry& e = products[static_cast<std::size_t>(p)];
            e.product = "PRODUCT " + std::to_string(p);
            e.item = p;
            e.letter = static_cast<char>('A' + p - 1);
            e.enabled = std::string(static_cast<std::size_t>(char_count), 'Y');
            e.short_names = std::string(static_cast<std::size_t>(4 * char_count), 'S');
            e.sample_size = n;
            e.studies_selected = max_studies;
            for (int s = 1; s <= max_studies; ++s)
                studies[static_cast<std::size_t>(p)][static_cast<std::size_t>(s)] = s;
        }
    }
    void build(const Method& m, StudySource& source) {
        for (auto& entry : products) entry.range_from.fill(0);  // the default range each time
        BuildChartPoints(m, {max_products, products, studies, xdb, spread}, source, points, chart);
        ComputeLimits(m, points, n, chart);
    }
};

// Argument 0: characteristics per product, argument 1: AnalysisType with the data-set method.
// 10 characteristics: the 500-point limit stops the selection within the first product.
// 1 characteristic: 10 x 5 x 25 = 1250 samples read, 500 points from the first four products.
void BM_PointsAndLimits(benchmark::State& state) {
    SameStudies source;
    Selected sel(static_cast<int>(state.range(0)));
    const Method m{static_cast<int>(state.range(1)), 3, false};
    for (auto _ : state) {
        sel.build(m, source);
        benchmark::DoNotOptimize(sel.chart.upper_ucl);
    }
    state.counters["points"] = sel.chart.point_count;
}
BENCHMARK(BM_PointsAndLimits)->Args({10, 3})->Args({1, 2})->Unit(benchmark::kMicrosecond);

// The chart screen of 500 points. Argument 0: 720 x 348 (0) or 640 x 200 (1); argument 1: the
// first drawing alone ("INIT", 0), or also moved by 25 to the end and back (1).
void BM_DrawChart(benchmark::State& state) {
    SameStudies source;
    Selected sel(chars);
    sel.build({3, 3, false}, source);
    pc::Screen screen(&pc::shared_fonts());
    const ChartView view{3, false, sel.products, max_products, sel.points};
    const bool moves = state.range(1) == 1;
    for (auto _ : state) {
        screen.set_mode(state.range(0) == 0 ? pc::Mode::herc720 : pc::Mode::cga640);
        draw_chart(screen, view, sel.chart);
        while (moves && sel.chart.last_shown < sel.chart.point_count)
            move_window(screen, view, sel.chart, ChartCommand::rfast);
        while (moves && sel.chart.first_shown > 1)
            move_window(screen, view, sel.chart, ChartCommand::lfast);
        benchmark::DoNotOptimize(screen.framebuffer().data());
    }
}
BENCHMARK(BM_DrawChart)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// A machine that shows nothing and types nothing: the benchmark only reads files.
class QuietBackend : public pc::Backend {
  public:
    void present(const pc::Screen&) override {}
    std::string poll_key() override { return ""; }
    void dump(const pc::Screen&) override {}
    void note(std::string_view) override {}
};

// The study files of the full selection in a temporary folder, which becomes the current one.
void write_studies(const std::filesystem::path& dir, const SameStudies& source, int char_count) {
    std::filesystem::create_directories(dir / "CTLDATA" / "A");
    std::filesystem::current_path(dir);
    std::string bytes(static_cast<std::size_t>(tvx::quality_study_record_length(char_count)), ' ');
    for (long i = 1; i <= samples; ++i) {
        const tvx::Bytes record = tvx::encode_sample(source.record(i), char_count, n);
        bytes.append(record.begin(), record.end());
    }
    for (int p = 1; p <= max_products; ++p)
        for (int s = 1; s <= max_studies; ++s)
            std::ofstream(
                dir / "CTLDATA" / "A" / ("CTL-" + std::to_string(p) + "." + std::to_string(s)),
                std::ios::binary)
                << bytes;
}

// Argument: characteristics per product, as in BM_PointsAndLimits with the Standardized chart.
void BM_PointsAndLimitsFromStudyFiles(benchmark::State& bench) {
    const std::filesystem::path old = std::filesystem::current_path();
    char pattern[] = "/tmp/shortrun-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    write_studies(dir, SameStudies(), static_cast<int>(bench.range(0)));
    pc::Machine machine("SHORTRUN", pc::Settings{}, std::make_unique<QuietBackend>());
    State state(machine);
    const Selected sel(static_cast<int>(bench.range(0)));
    state.ProductCount = max_products;
    state.ProductTable = sel.products;
    state.StudyNumbers = sel.studies;
    state.AnalysisType = 3;
    state.TargetMethod = 3;
    for (auto _ : bench) {
        for (auto& entry : state.ProductTable) entry.range_from.fill(0);
        BuildChartPoints(state);
        ComputeLimits(state);
        benchmark::DoNotOptimize(state.chart.upper_ucl);
    }
    bench.counters["points"] = state.chart.point_count;
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PointsAndLimitsFromStudyFiles)->Arg(10)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
