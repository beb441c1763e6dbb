// The control chart routines on arbitrary study bytes: a characteristic record and up to 25
// sample records of any values (NaN, infinities, huge numbers) give a series, limits, capability
// figures and a zone result without undefined behaviour, the result is a known code, and every
// point names a sample of the window in order.
#include <algorithm>
#include <cstdlib>

#include "tvx/control_chart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 + tvx::CharacteristicRecord::length) return 0;
    const int char_count = 1 + data[0] % 10;
    const int sample_size = static_cast<std::int8_t>(data[1]);
    const tvx::Bytes definition(data + 2, data + 2 + tvx::CharacteristicRecord::length);
    const tvx::ChartDefinition def =
        tvx::chart_definition(tvx::decode_characteristic_record(definition));
    const std::size_t length =
        static_cast<std::size_t>(tvx::quality_study_record_length(char_count));
    std::vector<tvx::SampleRecord> window;
    for (std::size_t at = 2 + definition.size(); at < size && window.size() < 30; at += length) {
        const tvx::Bytes record(data + at, data + std::min(size, at + length));
        window.push_back(tvx::decode_sample(record, char_count, sample_size));
    }
    for (int c = 0; c <= char_count + 1; ++c) {
        const tvx::ChartSeries series = tvx::chart_series(window, c, sample_size);
        if (series.count < 0 || series.count > tvx::window_samples) std::abort();
        // Each point comes from a later sample than the one before, among those taken.
        const int taken = std::min(static_cast<int>(window.size()), tvx::window_samples);
        for (int j = 0; j < series.count; ++j) {
            const int at = series.positions[static_cast<std::size_t>(j)];
            if (at < 0 || at >= taken) std::abort();
            if (j > 0 && at <= series.positions[static_cast<std::size_t>(j - 1)]) std::abort();
        }
        const tvx::ControlLimitSet limits = tvx::ControlLimits(def, series, sample_size);
        const tvx::Capability figures = tvx::CapabilityFigures(series, sample_size);
        const int code =
            tvx::ZoneTest(limits.lcl_x, limits.ucl_x, series.count, series.point_values());
        if (code < -1 || code > 10) std::abort();
        if (tvx::SigmaTemplate(figures.sigma, 8).empty()) std::abort();
        for (float p : series.point_values())
            tvx::zone_index(p, limits.centre_x, (limits.ucl_x - limits.lcl_x) / 6);
    }
    return 0;
}
