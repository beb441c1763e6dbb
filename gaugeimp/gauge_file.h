// The gauge's data files as the import reads them: one text file per characteristic, lines 1
// to 9 not used, line 10 the number of readings from column 28, line 11 not used, and from
// line 12 one reading per line (the text from column 13). A line and every directly following
// line beginning "10" form one group, one sample of the characteristic.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gaugeimp {

// The reading store holds at most 250 readings per characteristic; a group of more lines than
// a sample can hold is refused as soon as it is seen.
inline constexpr int max_readings = 250;
inline constexpr int max_group_lines = 9;
// A gauge writes short lines; a longer one makes the file a problem (status 5), so that a file
// of any size is read in the memory of one line.
inline constexpr std::size_t max_line_length = 4096;

// The problem numbers of the import.
namespace status {
inline constexpr int invalid_size = 3;       // a group size below 2 or above 6
inline constexpr int inconsistent_size = 4;  // groups of different sizes in one file
inline constexpr int read_error = 5;         // the file cannot be opened or read
inline constexpr int database_size = 6;      // the size is not the product's sample size
}  // namespace status

// What one gauge file gave.
struct GaugeReadings {
    std::vector<float> values;  // V(c, 1), V(c, 2), ... in file order
    int groups = 0;             // G(c)
    int measured_size = 0;      // the group size measured last; 0 when none was measured
    int status = 0;             // 0, or 3, 4 or 5
};

// The file's lines in order, nullopt behind the last one.
using LineSource = std::function<std::optional<std::string>()>;

// Reads one gauge file. A group ended by the end of the file is not measured: it is taken
// with the size measured before it, a missing reading stored as the NotSetMarker. A file that
// ends before line 12 (or before line 10) and a reading beyond single precision are problems
// of the file (status 5); a file whose line 10 gives no positive number holds no readings.
GaugeReadings read_gauge_lines(const LineSource& next_line);

// The reading of a line: the text from column 13, leading blanks removed, as a number (0 when
// it is none), held in single precision; nullopt when it lies beyond single precision.
std::optional<float> reading_value(std::string_view line);

}  // namespace gaugeimp
