// Reading one gauge file: the header lines, then group by group. Each group's readings are
// converted as its lines are read, so a file of any length or line width costs one line at a
// time, and the reading stops at the first problem.
#include "gauge_file.h"

#include <cmath>
#include <limits>

#include "tvx/format.h"
#include "tvx/quality_db.h"

namespace gaugeimp {
namespace {

bool continues_group(const std::string& line) {
    return line.compare(0, 2, "10") == 0;
}

// The number of readings in line 10, rounded to a whole number.
long reading_count(const std::string& line10) {
    if (line10.size() < 28) return 0;
    return tvx::round_half_even(tvx::entry_value(std::string_view(line10).substr(27)));
}

// One group, from its first line on: the readings of its lines, and the line that begins the
// next group (nullopt when the file ended). `too_long` when it has more lines than a sample.
struct Group {
    std::vector<std::optional<float>> readings;
    std::optional<std::string> next;
    bool too_long = false;
};

Group read_group(const std::string& first, const LineSource& next_line) {
    Group g;
    g.readings.push_back(reading_value(first));
    for (;;) {
        g.next = next_line();
        if (!g.next || !continues_group(*g.next)) return g;
        if (static_cast<int>(g.readings.size()) == max_group_lines) {
            g.too_long = true;
            return g;
        }
        g.readings.push_back(reading_value(*g.next));
    }
}

// Stores the group's first `size` readings; a reading the group lacks is not set.
int store(GaugeReadings& r, const Group& g, int size) {
    if (static_cast<int>(r.values.size()) + size > max_readings) return status::invalid_size;
    for (int k = 0; k < size; ++k) {
        if (k >= static_cast<int>(g.readings.size())) {
            r.values.push_back(tvx::NotSetMarker);
            continue;
        }
        const std::optional<float>& value = g.readings[static_cast<std::size_t>(k)];
        if (!value) return status::read_error;
        r.values.push_back(*value);
    }
    return 0;
}

// Reads the groups from line 12 on until the end of the file or the first problem.
void read_groups(GaugeReadings& r, std::string line, const LineSource& next_line) {
    int file_size = 0;  // the size of the file's first measured group
    for (;;) {
        const Group g = read_group(line, next_line);
        ++r.groups;
        if (g.too_long) {
            r.status = status::invalid_size;
            return;
        }
        if (g.next) {
            const int size = static_cast<int>(g.readings.size());
            if (file_size == 0) file_size = size;
            r.measured_size = size;
            if (size != file_size) r.status = status::inconsistent_size;
        }
        if (r.status == 0 && (r.measured_size < 2 || r.measured_size > 6))
            r.status = status::invalid_size;
        if (r.status == 0) r.status = store(r, g, r.measured_size);
        if (!g.next || r.status != 0) return;
        line = *g.next;
    }
}

}  // namespace

std::optional<float> reading_value(std::string_view line) {
    if (line.size() <= 12) return 0.0f;
    const double value = tvx::entry_value(line.substr(12));
    // The entry value stops at the largest single-precision number: there it was beyond.
    if (std::fabs(value) >= static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

GaugeReadings read_gauge_lines(const LineSource& next_line) {
    GaugeReadings r;
    std::optional<std::string> line;
    for (int number = 1; number <= 10; ++number) {
        line = next_line();
        if (!line) {
            r.status = status::read_error;
            return r;
        }
    }
    if (reading_count(*line) <= 0) return r;
    std::optional<std::string> line11 = next_line();
    std::optional<std::string> line12 = line11 ? next_line() : std::nullopt;
    if (!line12) {
        r.status = status::read_error;
        return r;
    }
    read_groups(r, *line12, next_line);
    return r;
}

}  // namespace gaugeimp
