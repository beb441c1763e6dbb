// The plot printer's status and output are not examined, and a printer that fails, or a plot
// file that is already gone, does not keep PLOTPRN from deleting the file and starting KX-MAN.
#include "plotprn.h"

#include "pc/machine.h"

namespace plotprn {
namespace {

void delete_plot_file(pc::Machine& machine) {
    try {
        machine.disk().remove("PLOT.PLT");
    } catch (const pc::Failure&) {
        // Already removed by the printer, or never written: nothing is left to delete.
    }
}

int report_no_manager(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    screen.cls();
    screen.locate(12, 20);
    screen.print("UNABLE TO START KX-MAN.  PRESS ANY KEY.");
    machine.keyboard().wait();
    return 1;
}

}  // namespace

int run(pc::Machine& machine) {
    try {
        machine.run_command(print_command);
    } catch (const pc::Failure&) {
        // The command interpreter could not be run: the plot is not printed, but the user
        // still gets back to KX-MAN as after any other printer failure.
    }
    delete_plot_file(machine);
    try {
        machine.start_fresh("KX-MAN");
    } catch (const pc::Failure&) {
        return report_no_manager(machine);
    }
}

}  // namespace plotprn
