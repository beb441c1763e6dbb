// LIFEMENU, the Weibull main menu: the entry point of the reliability programs. It reads
// "WBL.CNF", shows the menu, lets the user set the data path (F1) and hands over to WEIBULL,
// LIFEPLOT or LIFEXCHG by a fresh start, or back to HUB-MAIN on F2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tvx/trap.h"
#include "tvx/wbl_cnf.h"

namespace pc {
class Machine;
}

namespace lifemenu {

// The guarded steps; the identifier is printed where the fatal line shows the source line.
enum class Step {
    read_config = 3020,
    roll_back = 3030,  // a change another program left half-way in the library's folder
    start_program = 3300,
    make_data_dir = 3516,  // the existence test of the data path
    remove_data_dir = 3520,
    write_config = 3560,
};

// The menu's own rule for the existence test of the data path: "already exists" (75) goes on
// behind the step, any other failure there (even a device failure) throws
// TrapJump{Step::make_data_dir}, back to the data path prompt.
std::optional<tvx::Decision> data_directory_rule(const pc::Failure& failure, int step_id);

struct State {
    explicit State(pc::Machine& m) : machine(m), trap(m, data_directory_rule) {}
    pc::Machine& machine;
    tvx::LifeTrap trap;
    tvx::WeibullConfig config;
};

// How SetDataPath was left: an accepted path (key_code 0) or the extended key that ended it.
struct DataPathExit {
    bool accepted = false;
    int key_code = 0;
};

// The program body for pc::run.
int run(pc::Machine& machine);

void menu_screen(State& state);
// Takes item entries until a program is started; never returns normally.
[[noreturn]] void item_entry(State& state);
DataPathExit SetDataPath(State& state);
[[noreturn]] void start_program(State& state, const std::string& name);

// The pure parts of SetDataPath.
std::string without_trailing_blanks(std::string_view text);
// A bare drive ("A:") is tested as its root directory ("A:\").
std::string existence_test_name(const std::string& candidate);
// The stored form: "\" appended unless the path ends with "\" or ":".
std::string stored_data_path(const std::string& candidate);
// True for a name that DOS refuses to create (wildcards, redirections, quotes, control
// characters); such a name also could not be written back into the quoted "WBL.CNF" line.
bool has_illegal_dos_characters(std::string_view name);
// Row 20's "Current Data Path: " line, cut to the 46 cells inside the main box, so that a long
// path from a hand-edited "WBL.CNF" cannot overwrite the frame or the item prompt.
std::string current_path_line(const std::string& path);

}  // namespace lifemenu
