// Export of the selected study to a DIF file: a header for its values, then one tuple per value
// (the state as text, the value as a number).
#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/print_at.h"

namespace lifexchg {

namespace {

void write_line(State& s, const std::string& line) {
    s.trap.step(Step::write_export, [&] { s.machine.disk().output(1).write_line(line); });
}

void write_element(State& s, int type, float number, const std::string& text) {
    for (const std::string& line : dif_element(type, number, text)) write_line(s, line);
}

}  // namespace

void ExportDif(State& s) {
    std::string name;
    if (!ChooseTransferFile(s, 2, name)) return;
    tvx::print_at(s.machine.screen(), 19, 55, " ** PLEASE WAIT ** ");
    tvx::print_at(s.machine.screen(), 20, 55, "COPYING TALVEX DATA");
    tvx::print_at(s.machine.screen(), 21, 55, "    TO DIF FILE    ");
    ReadStudyValues(s);
    pc::Disk& disk = s.machine.disk();
    s.trap.step(Step::open_export, [&] {
        disk.close(1);
        disk.open_output(1, name);
    });
    const tvx::StudyValues& v = s.values;
    const int count = value_count(s);
    tvx::print_at(s.machine.screen(), 7, 5, numbered("### SAMPLES TO TRANSFER", count));
    for (const std::string& line : dif_header(count)) write_line(s, line);
    for (int k = 1; k <= count; ++k) {
        const auto at = static_cast<std::size_t>(k - 1);
        tvx::print_at(s.machine.screen(), 9, 5, numbered("TRANSFERING SAMPLE NO. ###", k));
        write_element(s, -1, 0, "BOT");
        write_element(s, 1, 0, v.ValueState.substr(at, 1));
        write_element(s, 0, v.TestValue[at], "V");
    }
    write_element(s, -1, 0, "EOD");
    disk.close_all();
}

}  // namespace lifexchg
