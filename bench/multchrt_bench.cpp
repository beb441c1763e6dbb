// MULTCHRT's load and drawing: the window of the newest 25 samples read from studies of 25 and
// 30 000 samples (reading only the window, the two cost the same), and a whole pass of the
// four-chart view (definitions, window, limits, zone tests, drawing of four slots) and of the
// zone view.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "multchrt.h"
#include "pc/backend.h"
#include "pc/machine.h"
#include "tvx/bytes.h"

namespace {

namespace fs = std::filesystem;
// The files are encoded with these two counts and Program hands the same two to the state, so
// writer and reader agree on the record layout. Here n must stay within 1 to 6, the sample sizes
// chart_series takes.
constexpr int chars = 4, n = 5;

// Every poll reports no key, so a routine that waits for one would hang here; time only calls that
// load or draw.
class NoBackend : public pc::Backend {
  public:
    void present(const pc::Screen&) override {}
    std::string poll_key() override { return {}; }
    void dump(const pc::Screen&) override {}
    void note(std::string_view) override {}
};

void write(const fs::path& path, const std::vector<tvx::Bytes>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const tvx::Bytes& r : records)
        out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
}

// Product 1 of CTLDATA volume A with study 1 of `samples` samples, in a new folder.
std::string database(long samples) {
    // mkdtemp overwrites the six X's in place, which is why the path is kept in a modifiable
    // string and returned from it afterwards.
    std::string dir = (fs::temp_directory_path() / "talvex-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp");
    const fs::path volume = fs::path(dir) / "CTLDATA" / "A";
    fs::create_directories(volume);
    std::vector<tvx::Bytes> records;
    for (int c = 1; c <= chars; ++c) {
        tvx::CharacteristicRecord r;
        r.CharName = "CHAR " + std::to_string(c);
        r.DigitsLeft = 2;
        r.DecimalPlaces = 3;
        // With the marker everywhere no LCL of X is set, so ControlLimits has to compute the
        // limits from the series.
        r.StoredValues.fill(tvx::NotSetMarker);
        records.push_back(tvx::encode_characteristic_record(r));
    }
    write(volume / "CTL-1", records);
    // Assigning drops the characteristic records already written and starts the study file with
    // its header, so sample k is record k + 1.
    records = {tvx::encode_study_header({}, chars)};
    for (long k = 1; k <= samples; ++k) {
        tvx::SampleRecord s;
        s.blocks.resize(chars);
        for (int c = 0; c < chars; ++c) {
            tvx::CharacteristicBlock& b = s.blocks[static_cast<std::size_t>(c)];
            // Only samples flagged "T" enter a series; without it the charts would have no points.
            b.Flag = 'T';
            // Readings stay within 9.9 to 10.1 and differ inside a sample: k = 1, j = 0, c = 0
            // gives 10 + 0.1 sin 7, about 10.066.
            for (int j = 0; j < n; ++j)
                b.Measurement[static_cast<std::size_t>(j)] =
                    10 + 0.1f * static_cast<float>(std::sin(double(k * 7 + j * 3 + c)));
        }
        records.push_back(tvx::encode_sample(s, chars, n));
    }
    write(volume / "CTL-1.1", records);
    return dir;
}

// Members initialise in declaration order: the folder first, then the machine, which state needs
// in its constructor.
struct Program {
    std::string dir;
    pc::Machine machine;
    multchrt::State state;

    explicit Program(long samples, const char* display = "C")
        : dir(database(samples)),
          machine("MULTCHRT", pc::Settings{}, std::make_unique<NoBackend>()),
          state(machine) {
        tvx::HandOffBlock& b = state.block;
        b.Volume = "A";
        b.ItemNumber = 1;
        b.StudyNumber = 1;
        b.CharCount = chars;
        b.DataPath = dir + "/";
        b.DatabaseKind = "CTL";
        state.sample_size = n;
        state.item_number = 1;
        state.display = tvx::decode_display(display);
        state.cell = tvx::cell_size(state.display);
        // Runs once the fields above are filled in. BM_LoadWindow relies on this step for its
        // slots, as it never calls LoadSlotDefinitions.
        multchrt::SlotAction(state, multchrt::Action::init);
    }
    ~Program() { fs::remove_all(dir); }
};

void BM_LoadWindow(benchmark::State& bench) {
    // Writing the files happens before the timed loop. With 30000 samples the window is 29976 to
    // 30000.
    Program p(bench.range(0));
    for (auto _ : bench) {
        multchrt::LoadWindow(p.state);
        benchmark::DoNotOptimize(p.state.slots[3].series.count);
    }
}
BENCHMARK(BM_LoadWindow)->Arg(25)->Arg(30000)->Unit(benchmark::kMicrosecond);

// What key 1 costs before the menu: definitions, window, limits, zone tests, drawing.
void BM_FourChartPass(benchmark::State& bench) {
    // Argument 0 is the 640 x 200 display, 1 the 720 x 348 one.
    Program p(25, bench.range(0) == 0 ? "C" : "H");
    for (auto _ : bench) {
        multchrt::LoadSlotDefinitions(p.state);
        multchrt::LoadWindow(p.state);
        multchrt::DrawFourCharts(p.state);
        benchmark::DoNotOptimize(p.machine.screen().framebuffer().data());
    }
}
BENCHMARK(BM_FourChartPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ZoneView(benchmark::State& bench) {
    Program p(25, bench.range(0) == 0 ? "C" : "H");
    // Definitions and window are loaded once, outside the loop, so only DrawZoneChart is timed.
    multchrt::LoadSlotDefinitions(p.state);
    multchrt::LoadWindow(p.state);
    for (auto _ : bench) {
        multchrt::DrawZoneChart(p.state, 1);
        benchmark::DoNotOptimize(p.machine.screen().framebuffer().data());
    }
}
BENCHMARK(BM_ZoneView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
