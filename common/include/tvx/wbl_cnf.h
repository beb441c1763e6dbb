// "WBL.CNF": data path, display type and heading of the reliability programs.
#pragma once

#include <string>

#include "tvx/display.h"

namespace pc {
class Machine;
class TextInput;
}  // namespace pc

namespace tvx {

class ErrorTrap;
struct StepId;

struct WeibullConfig {
    std::string DataPath;
    std::string DisplayType;
    std::string HeadingText;
    Display display() const { return decode_display(DisplayType); }
};

// Closes every file, reads three items from WBL.CNF (pc::Failure 53 when missing, 62 when it
// holds fewer than three items), closes it.
WeibullConfig read_wbl_cnf(pc::Machine& machine);
// Closes every file and writes the one quoted line with CR LF.
void write_wbl_cnf(pc::Machine& machine, const WeibullConfig& config);

// The three items from an open text input (platform failure 62 when fewer are there).
WeibullConfig read_wbl_items(pc::TextInput& input);
// The file's one line without its line end: "path","C","heading".
std::string wbl_cnf_line(const WeibullConfig& config);

// Start-up screen preparation for the display: the menu mode (text mode page 0 in colours 7 on
// 1 with border 8 on "C"; the 720 x 348 graphics mode otherwise), the cursor hidden.
void prepare_screen(pc::Machine& machine, Display display);

// The start of the reliability programs that draw their menus for the display: "WBL.CNF" read
// in the guarded step `read_step`, the cursor hidden, the screen prepared for DisplayType.
WeibullConfig start_reliability(pc::Machine& machine, ErrorTrap& trap, StepId read_step);

}  // namespace tvx
