// The short-run statistics and chart on arbitrary study bytes: any chart type and target method,
// targets of any value (NaN, infinities, zero) and sample records of any bytes give at most 500
// points, limits, and a chart drawn and moved without undefined behaviour.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chart_drawing.h"
#include "pc/fonts.h"
#include "statistics.h"

namespace {

using namespace shortrun;

// Hands out the input front to back through one cursor, `at`. Once the input is used up every
// further byte reads as zero, so even a very short input fills the whole set-up.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    float real() {
        // Braces fix left-to-right evaluation, so the four bytes keep their input order; copying
        // them raw lets NaN and infinities through.
        std::uint8_t b[4] = {byte(), byte(), byte(), byte()};
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
};

// Every study is the same run of records cut from the rest of the input.
class FuzzStudies : public StudySource {
  public:
    FuzzStudies(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The remainder is taken before the absolute value, so the result stays within 0 to 39 and
    // even the lowest int cannot overflow: study 255 gives 15.
    long open(const ProductEntry&, int study) override { return std::abs(study % 40); }
    tvx::SampleRecord read(long sample, int char_count, int sample_size) override {
        const std::size_t length =
            static_cast<std::size_t>(tvx::quality_study_record_length(char_count));
        // Records start 37 bytes apart and wrap at the end of the data: with 100 bytes, sample 3
        // starts at 111 % 100 = 11. The test for empty data keeps the remainder from dividing by
        // zero.
        const std::size_t at = size_ == 0 ? 0 : (static_cast<std::size_t>(sample) * 37) % size_;
        // Near the end of the data the record is cut short, so the decoder also meets incomplete
        // records.
        const tvx::Bytes record(data_ + at, data_ + std::min(size_, at + length));
        return tvx::decode_sample(record, char_count, sample_size);
    }
    void close() override {}

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    constexpr int methods[] = {1, 2, 3, 4, 11, 12};
    const Method method{1 + in.byte() % 3, methods[in.byte() % 6], (in.byte() & 1) != 0};
    const int products = 1 + in.byte() % max_products;
    ProductEntries entries{};
    StudyNumberTable studies{};
    TargetTable xdb{}, spread{};
    // Products and studies count from 1; slot 0 keeps its zero-initialised value.
    for (int p = 1; p <= products; ++p) {
        ProductEntry& e = entries[static_cast<std::size_t>(p)];
        e.letter = static_cast<char>('A' + in.byte() % 3);
        e.enabled = std::string(1 + in.byte() % 10, 'Y');
        e.enabled[0] = (in.byte() & 1) ? 'N' : 'Y';
        e.sample_size = static_cast<std::int8_t>(in.byte());
        e.studies_selected = in.byte() % 7;
        for (int s = 1; s <= max_studies; ++s) {
            studies[static_cast<std::size_t>(p)][static_cast<std::size_t>(s)] = in.byte();
            e.range_from[static_cast<std::size_t>(s)] = static_cast<std::int8_t>(in.byte());
            e.range_to[static_cast<std::size_t>(s)] = static_cast<std::int8_t>(in.byte());
            xdb[static_cast<std::size_t>(p)][1][static_cast<std::size_t>(s)] = in.real();
            spread[static_cast<std::size_t>(p)][1][static_cast<std::size_t>(s)] = in.real();
        }
    }
    // Built after the loop because `in.at` then marks where the set-up bytes end; whatever follows
    // becomes the sample records.
    FuzzStudies source(data + in.at, size - std::min(size, in.at));
    ChartPointTable points;
    ChartState chart;
    BuildChartPoints(method, {products, entries, studies, xdb, spread}, source, points, chart);
    if (chart.point_count < 0 || chart.point_count > max_points) std::abort();
    ComputeLimits(method, points, entries[1].sample_size, chart);

    pc::Screen screen(&pc::shared_fonts());
    screen.set_mode(size % 2 ? pc::Mode::herc720 : pc::Mode::cga640);
    const ChartView view{method.AnalysisType, method.mvg, entries, products, points};
    draw_chart(screen, view, chart);
    // The same `chart` goes through all six commands, so each one starts from the state the one
    // before it left.
    for (ChartCommand c : {ChartCommand::rfast, ChartCommand::right, ChartCommand::pgdn,
                           ChartCommand::lfast, ChartCommand::left, ChartCommand::pgup})
        c == ChartCommand::pgdn || c == ChartCommand::pgup ? page_products(screen, view, chart, c)
                                                           : move_window(screen, view, chart, c);
    hide_key_summary(screen, show_key_summary(screen));
    // After all the moves the shown window must still lie within the points; with no points,
    // `last_shown` may not exceed 0.
    if (chart.first_shown < 1 || chart.last_shown > chart.point_count) std::abort();
    return 0;
}
