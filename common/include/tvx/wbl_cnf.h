// "WBL.CNF": data path, display type and heading of the reliability programs.
#pragma once

#include <string>

namespace pc {
class Machine;
class TextInput;
}  // namespace pc

namespace tvx {

struct WeibullConfig {
    std::string DataPath;
    std::string DisplayType;
    std::string HeadingText;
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

// Start-up screen preparation from DisplayType: "C" text mode page 0, colours 7 on 1, border 8;
// "H" 720 x 348 graphics. Cursor hidden in both.
void prepare_screen(pc::Machine& machine, const std::string& display_type);
// CellWidth x CellHeight: 8 x 8 for "C", 9 x 14 otherwise.
struct CellSize {
    int width, height;
};
CellSize cell_size(const std::string& display_type);

}  // namespace tvx
