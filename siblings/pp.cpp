// The stand-in plot printer sends the plot file's bytes unchanged to the printer as one raw
// job and keeps a record of what it did in the second file (a few CR LF lines), which the
// quality manager stand-in shows.
#include "pc/machine.h"
#include "siblings.h"

namespace siblings {
namespace {

std::string read_all(pc::Disk& disk, const std::string& path) {
    pc::TextInput& in = disk.open_input(1, path);
    std::string bytes;
    while (!in.eof()) bytes.push_back(static_cast<char>(in.read_char()));
    disk.close(1);
    return bytes;
}

void write_record(pc::Machine& machine, const std::string& path,
                  const std::vector<std::string>& lines) {
    pc::Screen& screen = machine.screen();
    int row = 4;
    for (const std::string& line : lines) print_at(screen, row++, 3, line);
    try {
        pc::TextOutput& out = machine.disk().open_output(2, path);
        for (const std::string& line : lines) out.write_line(line);
        machine.disk().close(2);
    } catch (const pc::Failure&) {
        machine.disk().close_all();
        print_at(screen, 25, 3, "CANNOT WRITE " + path);
    }
}

}  // namespace

int pp(pc::Machine& machine, const std::vector<std::string>& args) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "PP", "PLOT PRINTER");
    if (args.size() != 2) {
        print_at(screen, 4, 3, "USAGE: PP PLOTFILE RECORDFILE");
        return 2;
    }
    const std::string& plot = args[0];
    std::string bytes;
    try {
        bytes = read_all(machine.disk(), plot);
    } catch (const pc::Failure& failure) {
        machine.disk().close_all();
        write_record(
            machine, args[1],
            {"NOTHING PRINTED: " + plot + " NOT READ, ERROR " + std::to_string(failure.number())});
        return 1;
    }
    try {
        machine.printer().send(bytes);
    } catch (const pc::Failure& failure) {
        write_record(machine, args[1],
                     {"NOTHING PRINTED: PRINTER ERROR " + std::to_string(failure.number())});
        return 1;
    }
    write_record(machine, args[1],
                 {"PRINTED " + plot + ", " + std::to_string(bytes.size()) + " BYTES",
                  "PRINTER JOB " + std::to_string(machine.printer().current_job())});
    return 0;
}

}  // namespace siblings
