// PLOTPRN, the plot print launcher: hands "PLOT.PLT" to the external plot printer, deletes it
// and returns to the quality manager KX-MAN. It installs no error trap and keeps no state.
#pragma once

namespace pc {
class Machine;
}

namespace plotprn {

inline constexpr const char* print_command = "PP PLOT.PLT PLOT.PP";

// The program body for pc::run.
int run(pc::Machine& machine);

}  // namespace plotprn
