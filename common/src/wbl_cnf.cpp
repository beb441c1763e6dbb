// "WBL.CNF": three items, read by the reliability programs at start and written by the menu.
#include "tvx/wbl_cnf.h"

#include "pc/machine.h"
#include "tvx/trap.h"

namespace tvx {
namespace {

constexpr int config_file_number = 1;
const char* const config_file = "WBL.CNF";

}  // namespace

WeibullConfig read_wbl_items(pc::TextInput& input) {
    WeibullConfig config;
    config.DataPath = input.read_item();
    config.DisplayType = input.read_item();
    config.HeadingText = input.read_item();
    return config;
}

WeibullConfig read_wbl_cnf(pc::Machine& machine) {
    pc::Disk& disk = machine.disk();
    disk.close_all();
    pc::TextInput& input = disk.open_input(config_file_number, config_file);
    try {
        WeibullConfig config = read_wbl_items(input);
        disk.close(config_file_number);
        return config;
    } catch (...) {
        disk.close(config_file_number);  // a repeated step opens it afresh
        throw;
    }
}

std::string wbl_cnf_line(const WeibullConfig& config) {
    return "\"" + config.DataPath + "\",\"" + config.DisplayType + "\",\"" + config.HeadingText +
           "\"";
}

void write_wbl_cnf(pc::Machine& machine, const WeibullConfig& config) {
    pc::Disk& disk = machine.disk();
    disk.close_all();
    // The new file is written beside the old one, under a name of its own that nothing else
    // can hold or point to, and then put in its place: a failure half-way (a full disk) never
    // leaves the reliability programs without their settings.
    pc::TextOutput& output = disk.open_scratch(config_file_number, config_file);
    try {
        output.write_line(wbl_cnf_line(config));
    } catch (...) {
        disk.discard_scratch(config_file_number);
        throw;
    }
    disk.put_in_place(config_file_number);
}

// Any DisplayType other than "C" is drawn for the monochrome high-resolution adapter, as "H",
// so the character cell and the graph are always defined.
void prepare_screen(pc::Machine& machine, Display display) {
    pc::Screen& screen = machine.screen();
    screen.set_mode(text_mode(display));
    if (display == Display::colour) {
        screen.color(7, 1);
        screen.set_border(8);
    }
    screen.show_cursor(false);
}

// The function keys of the virtual PC carry no texts and show no label line, so each one
// already gives only its two-byte extended code: there is nothing to empty.
WeibullConfig start_reliability(pc::Machine& machine, ErrorTrap& trap, StepId read_step) {
    WeibullConfig config;
    trap.step(read_step, [&] { config = read_wbl_cnf(machine); });
    machine.screen().show_cursor(false);
    prepare_screen(machine, config.display());
    return config;
}

}  // namespace tvx
