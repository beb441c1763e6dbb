// Stand-ins for the package programs outside the suite that the reliability programs and the
// plot print launcher hand over to. Each is as small as its role allows and says on its screen
// that it is a stand-in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tvx/print_at.h"

namespace pc {
class Machine;
class Screen;
}  // namespace pc

namespace tvx {
struct HandOffBlock;
}

namespace siblings {

// HUB-MAIN: the suite menu (quality manager, Weibull menu, leave to the shell).
int hub_main(pc::Machine& machine);
// KX-MAN: the quality manager; for now a sample plot for PLOTPRN, SHORTRUN, or back to
// HUB-MAIN.
int kx_man(pc::Machine& machine);
// KX-ENT and KX-OPER, the data entry and operator programs, and the database managers
// CTL-MAN and MVG-MAN (one body, named by the program): each shows the hand-off block it was
// given; KX-OPER also lists the characteristics of the file handed open as file 2; a manager
// can chart the next study of the product again. Then back to KX-MAN.
int kx_ent(pc::Machine& machine);
int kx_oper(pc::Machine& machine);
int database_manager(pc::Machine& machine);
// The block KX-MAN fills to start MULTCHRT on the demo's product 3 of CTLDATA volume A
// (ZONE-TEST-PANEL), study 1, ReturnCode 400; DataPath and display from "SP.DAT".
tvx::HandOffBlock chart_block(pc::Machine& machine);
// Starts MULTCHRT chained with that block; says so on row 25 when it cannot.
void start_chart(pc::Machine& machine);
// WEIBULL: lists the parts and studies of the library under the data path of "WBL.CNF".
int weibull(pc::Machine& machine);
// PP: the plot printer command "PP PLOTFILE RECORDFILE"; sends the plot file to the printer
// as one job and writes a short record of what it printed.
int pp(pc::Machine& machine, const std::vector<std::string>& args);

// The sample plot KX-MAN leaves in "PLOT.PLT", one line per entry.
const std::vector<std::string>& sample_plot_lines();

// Shared screen pieces of the stand-ins.
using tvx::print_at;
// Clears the screen and writes the title line "NAME  -  ROLE  (STAND-IN)" on row 2.
void stand_in_title(pc::Screen& screen, std::string_view name, std::string_view role);
// Starts `name` afresh; when it cannot be started, says so on row 25 and returns.
void try_start(pc::Machine& machine, const std::string& name);

}  // namespace siblings
