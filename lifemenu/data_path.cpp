// SetDataPath: the user types a new data path; it is accepted when it names something that
// exists, which is tested by trying to create a directory of that name (the trap's rule for
// this step turns "already exists" into acceptance and any other refusal into a new prompt).
// An accepted path is written to "WBL.CNF" at once.
#include "lifemenu.h"
#include "pc/machine.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifemenu {
namespace {

void clear_dialog(pc::Screen& screen) {
    const std::string blanks(43, ' ');
    for (int row = 14; row <= 21; ++row) tvx::print_at(screen, row, 2, blanks);
}

// The 43 cleared cells end at column 44, but a path line reaches column 47: the line is padded
// to the box's inner width so nothing of a longer path shown before stays beside it.
void show_current(pc::Screen& screen, const std::string& path) {
    clear_dialog(screen);
    std::string line = current_path_line(path);
    line.resize(46, ' ');
    tvx::print_at(screen, 20, 2, line);
}

enum class Existence { exists, missing, refused };

// Creates a directory under `name`: refused because the name exists means it exists; created
// means it did not (and it is removed again at once); refused for any other reason (a missing
// parent, a drive not ready, a name DOS cannot hold) means the path is refused.
Existence test_existence(State& state, const std::string& name) {
    bool created = false;
    try {
        state.trap.step(Step::make_data_dir, [&] {
            if (has_illegal_dos_characters(name))
                throw pc::Failure(pc::err::bad_file_name, "bad directory name");
            state.machine.disk().make_dir(name);
            created = true;
        });
    } catch (const tvx::TrapJump&) {
        return Existence::refused;
    }
    if (!created) return Existence::exists;
    state.trap.step(Step::remove_data_dir, [&] { state.machine.disk().remove_dir(name); });
    return Existence::missing;
}

}  // namespace

std::optional<tvx::Decision> data_directory_rule(const pc::Failure& failure, int step_id) {
    if (step_id != static_cast<int>(Step::make_data_dir)) return std::nullopt;
    if (failure.number() == pc::err::path_file_access) return tvx::Decision::go_on;  // it exists
    throw tvx::TrapJump{step_id};
}

std::string without_trailing_blanks(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

std::string existence_test_name(const std::string& candidate) {
    if (candidate.size() == 2 && candidate[1] == ':') return candidate + "\\";
    return candidate;
}

std::string stored_data_path(const std::string& candidate) {
    if (!candidate.empty() && (candidate.back() == '\\' || candidate.back() == ':'))
        return candidate;
    return candidate + "\\";
}

bool has_illegal_dos_characters(std::string_view name) {
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || std::string_view("\"*?<>|").find(c) != std::string_view::npos) return true;
    }
    return false;
}

DataPathExit SetDataPath(State& state) {
    pc::Screen& screen = state.machine.screen();
    const std::string saved = state.config.DataPath;
    tvx::print_at(screen, 14, 2, "Enter Data Path: ");
    tvx::print_at(screen, 16, 2, "NOTE: If New Subdirectory, then MUST be ");
    tvx::print_at(screen, 17, 2, "      created prior to using this program.");
    for (;;) {
        tvx::BarResult entry = tvx::BarEntry(state.machine, 14, 20, 25);
        if (entry.KeyExit) {
            show_current(screen, saved);
            return {false, entry.KeyCode};
        }
        if (!entry.EntryText.empty() && entry.EntryText.front() == ' ') continue;
        const std::string candidate = without_trailing_blanks(entry.EntryText);
        Existence found = test_existence(state, existence_test_name(candidate));
        if (found == Existence::refused) continue;
        if (found == Existence::missing) {
            tvx::print_at(screen, 21, 2, "SUBDIRECTORY SPECIFIED DOES NOT EXIST");
            continue;
        }
        show_current(screen, candidate);
        state.config.DataPath = stored_data_path(candidate);
        state.trap.step(Step::write_config,
                        [&] { tvx::write_wbl_cnf(state.machine, state.config); });
        return {true, 0};
    }
}

}  // namespace lifemenu
