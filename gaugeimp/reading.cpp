// Reading the named gauge files one after the other, each through the reader of gauge_file.h,
// line by line inside the trap; the first problem stops the reading. Every file's group size
// is compared with the product's sample size as soon as the file is read.
#include "gaugeimp.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace gaugeimp {
namespace {

void ReadGaugeFile(State& s, int c) {
    pc::Disk& disk = s.machine.disk();
    GaugeReadings& read = s.read[static_cast<std::size_t>(c)];
    read = {};
    s.trap.step(Step::close_gauge_file, [&] { disk.close(gauge_file_number); });
    const std::string name = tvx::trimmed(s.names[static_cast<std::size_t>(c)]);
    s.marks.ExpectedFailure = 1;
    s.trap.step(Step::open_gauge_file, [&] { disk.open_input(gauge_file_number, name); });
    s.marks.ExpectedFailure = 0;
    if (s.marks.Status != 0) return;  // the trap set 5 and the problem row
    pc::TextInput& input = disk.input(gauge_file_number);
    // A line longer than a gauge writes ends the reading there, as a problem of the file.
    bool too_long = false;
    const LineSource next_line = [&]() -> std::optional<std::string> {
        std::optional<std::string> line;
        s.trap.step(Step::read_gauge_line, [&] {
            line.reset();
            if (!too_long && !input.eof()) line = input.read_line_within(max_line_length);
            too_long = too_long || (!line && !input.eof());
        });
        return line;
    };
    read = read_gauge_lines(next_line);
    if (too_long) read.status = status::read_error;
    if (read.status == 0 && read.measured_size != 0 && read.measured_size != s.block.SampleSize)
        read.status = status::database_size;
    if (read.status != 0) {
        s.marks.Status = read.status;
        s.marks.ProblemRow = c;
    }
}

const char* problem_message(int status) {
    switch (status) {
        case status::invalid_size:
            return "* Invalid Sample Size in Data File";
        case status::inconsistent_size:
            return "* Inconsistent Sample sizes in Data File";
        case status::read_error:
            return "* Error when reading Data File";
        default:
            return "* Data File Sample Size NOT = Database";
    }
}

}  // namespace

void ReadAllGaugeFiles(State& state) {
    for (int c = 1; c <= state.char_count && state.marks.Status == 0; ++c) {
        state.block.CharNumber = c;
        if (!tvx::trimmed(state.names[static_cast<std::size_t>(c)]).empty())
            ReadGaugeFile(state, c);
    }
    state.trap.step(Step::close_gauge_file, [&] { state.machine.disk().close(gauge_file_number); });
}

void ShowProblem(State& state) {
    pc::Screen& screen = state.machine.screen();
    tvx::print_at(screen, 10, 2, problem_message(state.marks.Status));
    if (state.marks.ProblemRow >= 1 && state.marks.ProblemRow <= state.char_count)
        tvx::print_at(screen, 14 + state.marks.ProblemRow, 10, "*");
    tvx::WaitKey(state.machine);
    tvx::print_at(screen, 10, 2, std::string(40, ' '));
}

}  // namespace gaugeimp
