#include "pc/machine.h"
#include "siblings.h"
#include "tvx/frame.h"

namespace siblings {
namespace {

// The first line of the plot printer's record, when one is there.
std::string last_plot_record(pc::Disk& disk) {
    try {
        pc::TextInput& in = disk.open_input(1, "PLOT.PP");
        std::string line = in.eof() ? "" : in.read_line();
        disk.close(1);
        return line;
    } catch (const pc::Failure&) {
        disk.close_all();
        return "";
    }
}

bool write_sample_plot(pc::Disk& disk) {
    try {
        pc::TextOutput& out = disk.open_output(1, "PLOT.PLT");
        for (const std::string& line : sample_plot_lines()) out.write_line(line);
        disk.close(1);
        return true;
    } catch (const pc::Failure&) {
        disk.close_all();
        return false;
    }
}

}  // namespace

const std::vector<std::string>& sample_plot_lines() {
    static const std::vector<std::string> lines = {
        "IN;SP1;",
        "PU0,0;PD4000,0,4000,3000,0,3000,0,0;",
        "PU400,1500;LBSAMPLE PLOT\x03;",
        "SP0;",
    };
    return lines;
}

int kx_man(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "KX-MAN", "QUALITY MANAGER");
    std::string record = last_plot_record(machine.disk());
    if (!record.empty()) print_at(screen, 4, 3, "LAST PLOT: " + record.substr(0, 60));
    print_at(screen, 8, 10, "1) PRINT A SAMPLE PLOT (PLOTPRN)");
    print_at(screen, 9, 10, "2) BACK TO HUB-MAIN");
    print_at(screen, 10, 10, "3) SHORT-RUN CHARTS (SHORTRUN)");
    print_at(screen, 11, 10, "4) ZONE-TEST-PANEL CHARTS (MULTCHRT)");
    print_at(screen, 12, 10, "CHOICE: ");
    for (;;) {
        std::string key = tvx::WaitKey(machine);
        if (key == "1") {
            if (write_sample_plot(machine.disk()))
                try_start(machine, "PLOTPRN");
            else
                print_at(screen, 25, 3, "CANNOT WRITE PLOT.PLT");
        }
        if (key == "4") start_chart(machine);
        if (key == "2" || key == std::string(1, pc::key::esc)) try_start(machine, "HUB-MAIN");
        if (key == "3") try_start(machine, "SHORTRUN");
    }
}

}  // namespace siblings
