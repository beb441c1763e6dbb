// The field mapping screen of the imports: the first row of the source file in a grid of
// numbered fields, then the field of the failure/suspended identifier and of the result.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"

namespace lifexchg {

namespace {

// Five groups of 20 rows give 100 cells; show_fields repeats this geometry in its own arithmetic,
// so the two must change together.
void draw_grid(State& s) {
    using namespace tvx::glyph;
    auto grid_row = [](char left, char fill, char joint, char right) {
        std::string row(1, left);
        // Each group adds 3 + 1 + 10 + 1 = 15 columns, which with the left edge makes a row of 76,
        // columns 3 to 78.
        for (int g = 1; g <= 5; ++g)
            row += repeated(fill, 3) + joint + repeated(fill, 10) + (g == 5 ? right : joint);
        return row;
    };
    tvx::print_at(s.machine.screen(), 1, 3,
                  grid_row(top_left, double_horizontal, single_tee_down, top_right));
    for (int row = 2; row <= 21; ++row)
        tvx::print_at(s.machine.screen(), row, 3,
                      grid_row(double_vertical, ' ', single_vertical, double_vertical));
    tvx::print_at(s.machine.screen(), 22, 3,
                  grid_row(bottom_left, double_horizontal, single_tee_up, bottom_right));
}

void show_fields(State& s) {
    long shown = std::min<long>(s.field_count, max_fields);
    for (long f = 1; f <= shown; ++f) {
        // Fields run down a group before moving right: field 21 gives group 2, row 2, column 19.
        // The text starts four columns later, past the joint, and is cut to the 10 cells of its
        // box.
        long g = (f - 1) / 20 + 1;
        int row = static_cast<int>((f - 1) % 20 + 2);
        int column = static_cast<int>(15 * g - 11);
        const SourceField& field = s.fields[static_cast<std::size_t>(f)];
        tvx::print_at(
            s.machine.screen(), row, column,
            tvx::format_template("!##", {std::string(1, field.type), static_cast<double>(f)}));
        tvx::print_at(s.machine.screen(), row, column + 4, field.text.substr(0, 10));
    }
}

const char* mapping_message(int status) {
    switch (status) {
        case 2:
            return "CAN'T USE THIS FUNCTION KEY";
        case 4:
            return "ITEM MUST BE TEXT";
        case 5:
            return "ITEM MUST BE NUMERIC";
        case 6:
            return "ITEM OUT OF RANGE";
        default:
            return "";
    }
}

}  // namespace

// Expects the first source row in s.fields and its size in field_count. On success ItemMap[1] and
// ItemMap[2] hold the field numbers that StoreValue uses for each row; on false the imports return
// without a report.
bool MapFields(State& s) {
    s.machine.screen().cls();
    draw_grid(s);
    show_fields(s);
    tvx::print_at(s.machine.screen(), 23, 1,
                  "THE FIRST SUBGROUP OF THE SOURCE FILE IS SHOWN. EACH FIELD IS NUMBERED AND");
    tvx::print_at(s.machine.screen(), 24, 1,
                  "MARKED AS <T>EXT OR <N>UMERIC. YOU WILL BE PROMPTED TO SELECT A FIELD NUMBER");
    tvx::print_at(s.machine.screen(), 25, 1,
                  "FOR EACH ITEM IN THE TALVEX DATA BASE.     PRESS <Enter> TO CONTINUE");
    tvx::WaitKey(s.machine);
    for (int row = 23; row <= 25; ++row)
        tvx::print_at(s.machine.screen(), row, 1, std::string(78, ' '));
    // The loop below rewrites only rows 23 and 25, so this notice on row 24 stays visible during
    // both prompts.
    if (s.field_count > max_fields)
        tvx::print_at(s.machine.screen(), 24, 10, "ONLY THE FIRST 100 FIELDS ARE SHOWN AND USED.");
    // With no fields this is 0, every number is out of range, and F2 is the only way out.
    long usable = std::min<long>(s.field_count, max_fields);
    int item = 1;
    while (item <= 2) {
        tvx::print_at(s.machine.screen(), 23, 10, std::string(40, ' '));
        tvx::print_at(s.machine.screen(), 23, 10,
                      item == 1 ? "<= FAILURE / SUSPENDED IDENTIFIER: Text" : "<= RESULT: Numeric");
        tvx::print_at(s.machine.screen(), 25, 10, std::string(68, ' '));
        tvx::print_at(s.machine.screen(), 25, 10, "<##> Item");
        tvx::print_at(s.machine.screen(), 25, 25, "<F2> Exit");
        tvx::BarResult entry = tvx::BarEntry(s.machine, 23, 3, 2, tvx::KeyboardStep::leave_locks);
        int status = 0;
        if (entry.KeyExit) {
            if (entry.KeyCode == pc::key::f2) {
                s.last_key = pc::key::f2;
                // An earlier rejected entry may have left its status here, for example 6 after a
                // number out of range.
                s.TransferStatus = 0;
                return false;
            }
            status = 2;
        } else {
            long f = tvx::round_half_even(tvx::entry_value(entry.EntryText));
            if (f > 0 && f <= usable) {
                char wanted = item == 1 ? 'T' : 'N';
                // This checks the first row only; StoreValue tests the types again for each row it
                // stores. As the two items need different types, one field cannot serve both.
                if (s.fields[static_cast<std::size_t>(f)].type == wanted) {
                    s.ItemMap[static_cast<std::size_t>(item)] = static_cast<int>(f);
                    ++item;
                } else {
                    status = item == 1 ? 4 : 5;
                }
            } else {
                status = 6;
            }
        }
        s.TransferStatus = static_cast<float>(status);
        std::string message = mapping_message(status);
        // Right-aligned in columns 44 to 78; an empty message erases the previous one. The longest
        // text has 27 characters and starts at column 52, beyond the prompt area cleared above, so
        // it stays readable during the next entry. A text over 35 characters would wrap the
        // unsigned subtraction.
        tvx::print_at(s.machine.screen(), 23, 44, std::string(35 - message.size(), ' ') + message);
    }
    s.TransferStatus = 0;
    s.last_key = 0;
    return true;
}

}  // namespace lifexchg
