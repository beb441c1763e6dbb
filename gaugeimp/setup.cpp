// The file set-up screen: the frame, the study's heading, the table of characteristics, and
// the editing loop over the file names with the F1 check that every named file opens.
#include "gaugeimp.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "tvx/edit_field.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"

namespace gaugeimp {
namespace {

using namespace tvx::glyph;

bool colour(const State& s) {
    return s.block.DisplayType == "C";
}

// The first colour pair is set before the screen is cleared, the second before the lines are
// drawn. The second stays in force on return, so header still prints in it. Without DisplayType
// "C" no colour is set at all.
void frame(State& s) {
    pc::Screen& screen = s.machine.screen();
    if (colour(s)) screen.color(s.colours.c1, s.colours.c2);
    screen.cls();
    if (colour(s)) screen.color(s.colours.c4, s.colours.c3);
    const std::string vertical(1, double_vertical);
    for (int row = 2; row <= 24; ++row) tvx::print_at(screen, row, 1, vertical);
    for (int row = 1; row <= 24; ++row) tvx::print_at(screen, row, 80, vertical);
    for (int row = 2; row <= 10; ++row) tvx::print_at(screen, row, 45, vertical);
    const std::string line(78, double_horizontal);
    for (int row : {1, 11, 25}) tvx::print_at(screen, row, 2, line);
    auto corner = [&](int row, int col, char glyph) {
        tvx::print_at(screen, row, col, std::string(1, glyph));
    };
    // The corners and tees come after the lines because they replace characters already drawn: row
    // 1 column 45 holds the horizontal line, row 11 columns 1 and 80 hold verticals.
    corner(1, 1, top_left);
    corner(1, 80, top_right);
    corner(1, 45, tee_down);
    corner(11, 1, tee_right);
    corner(11, 80, tee_left);
    corner(11, 45, tee_up);
    corner(25, 1, bottom_left);
    corner(25, 80, bottom_right);
}

// Writes its texts over the border lines, so it has to run after frame. It ends by switching back
// to the first colour pair, which the two panels then print in.
void header(State& s) {
    pc::Screen& screen = s.machine.screen();
    tvx::print_at(screen, 1, 51, "VOLUME: " + s.block.Volume);
    tvx::print_at(screen, 1, 67, s.machine.clock().date_text());
    tvx::print_at(screen, 1, 2, s.block.DatabaseKind);
    tvx::print_at(screen, 1, 18, "INSTRUCTIONS");
    const std::string title = "File Setup For Starrett 742";
    // The title has 27 characters: 40 - 13.5 = 26.5, which rounds half to even to column 26.
    const double middle = 40.0 - static_cast<double>(title.size()) / 2.0;
    tvx::print_at(screen, 11, static_cast<int>(tvx::round_half_even(middle)), title);
    if (colour(s)) screen.color(s.colours.c1, s.colours.c2);
}

void right_panel(State& s) {
    pc::Screen& screen = s.machine.screen();
    const tvx::HandOffBlock& b = s.block;
    tvx::print_at(screen, 7, 47, "PART NO.: " + b.ProductText);
    tvx::print_at(screen, 8, 47, "IDENTIFICATION: " + b.IdentificationText);
    tvx::print_at(screen, 9, 47,
                  tvx::format_template("STUDY NO. : ###", {static_cast<double>(b.StudyNumber)}));
    if (!tvx::trimmed(b.StudyLabel1).empty())
        tvx::print_at(screen, 10, 47,
                      tvx::format_template("\\        \\:  \\        \\",
                                           {b.StudyLabel1, b.StudyAttribute1}));
}

void left_panel(State& s) {
    pc::Screen& screen = s.machine.screen();
    tvx::print_at(screen, 2, 2, "<F2> Exit");
    tvx::print_at(screen, 3, 2, "<F1> Continue");
    tvx::print_at(screen, 6, 2, "Enter a file name for each");
    tvx::print_at(screen, 7, 2, "characteristic.");
    tvx::print_at(screen, 8, 2, "Note: Blank entry = Skipped Char.");
    tvx::print_at(screen, 14, 10, "Char. No.");
    tvx::print_at(screen, 14, 30, "Data Path:File Name");
    // Characteristic c sits on row 14 + c, number 3 on row 17. EditNames places its input field
    // and ShowProblem its asterisk by the same sum, so the three must change together.
    for (int c = 1; c <= s.char_count; ++c)
        tvx::print_at(screen, 14 + c, 13, tvx::format_template("##", {static_cast<double>(c)}));
}

// Stops at the last characteristic instead of wrapping round. From field 0, which a failed check
// leaves behind, it leads to field 1.
void next_field(State& s) {
    if (s.field != s.char_count) ++s.field;
}

}  // namespace

void SetupScreen(State& state) {
    frame(state);
    header(state);
    right_panel(state);
    left_panel(state);
}

// Edits the names in place in state.names until F1 passes the check or F2 leaves. It needs
// char_count of at least 1, which run ensures before the call.
SetupExit EditNames(State& state) {
    const tvx::EditFieldLook look{state.block.DisplayType == "H", tvx::EditFieldForm::gauge_import};
    using namespace pc::key;
    const std::string exit_keys = pc::scan_list({ctrl_left, ctrl_right, f1, f2});
    state.field = 1;
    for (;;) {
        std::string key;
        float cancel = 0;
        std::string& name = state.names[static_cast<std::size_t>(state.field)];
        tvx::EditField(state.machine, 14 + state.field, 30, name, 30, exit_keys, "C", key, "",
                       cancel, look);
        // Enter arrives as a single character; the exit keys are told apart by the second
        // character of a longer key.
        if (key == std::string(1, pc::key::enter)) {
            next_field(state);
            continue;
        }
        if (key.size() < 2) continue;  // Esc: the same field again
        if (key[1] == pc::key::f1) {
            ValidateNames(state);
            if (state.marks.Status == 0) return SetupExit::import;
            // Cleared so that the next F1 checks again, since the loop in ValidateNames runs only
            // while Status is 0. Control then falls through to next_field below, which turns field
            // 0 into 1: editing resumes at the first name.
            state.marks.Status = 0;
        }
        if (key[1] == pc::key::f2) return SetupExit::leave;
        if (key[1] == pc::key::ctrl_left) {
            if (state.field != 1) --state.field;
        } else {
            next_field(state);
        }
    }
}

// Stops at the first name that fails to open, which shows as a Status other than 0 after the
// trap's step. Blank names are skipped, so a set-up with no names at all passes.
void ValidateNames(State& state) {
    pc::Disk& disk = state.machine.disk();
    state.marks.ExpectedFailure = 1;
    for (int c = 1; c <= tvx::max_characteristics && state.marks.Status == 0; ++c) {
        const std::string name = tvx::trimmed(state.names[static_cast<std::size_t>(c)]);
        if (name.empty()) continue;
        state.trap.step(Step::open_named_file, [&] { disk.open_input(gauge_file_number, name); });
        state.trap.step(Step::close_named_file, [&] { disk.close(gauge_file_number); });
    }
    // Only the check expects a failure: a failure after it goes to the trap as usual.
    state.marks.ExpectedFailure = 0;
    if (state.marks.Status == 0) return;
    pc::Screen& screen = state.machine.screen();
    tvx::print_at(screen, 15, 65, "INVALID");
    tvx::WaitKey(state.machine);
    tvx::print_at(screen, 15, 65, std::string(7, ' '));
    // Not a valid field: EditNames moves on from it to field 1 before it edits again.
    state.field = 0;
}

}  // namespace gaugeimp
