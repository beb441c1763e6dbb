// A gauge data file read on arbitrary bytes, line by line through the platform's text input:
// a status or readings, never more readings than the store holds, never one that is not a
// finite number, and groups only when readings were stored or a problem stopped the reading.
#include <cmath>
#include <cstdlib>

#include "gauge_file.h"
#include "memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Faults faults;
    auto input = fuzz::memory_input(data, size, faults);
    if (!input) return 0;
    const gaugeimp::GaugeReadings r =
        gaugeimp::read_gauge_lines([&]() -> std::optional<std::string> {
            if (input->eof()) return std::nullopt;
            return input->read_line();
        });
    if (r.values.size() > static_cast<std::size_t>(gaugeimp::max_readings)) std::abort();
    for (float v : r.values)
        if (!std::isfinite(v)) std::abort();
    if (r.status != 0 && r.status != 3 && r.status != 4 && r.status != 5) std::abort();
    if (r.status == 0 && r.groups > 0 &&
        r.values.size() != static_cast<std::size_t>(r.groups * r.measured_size))
        std::abort();
    return 0;
}
