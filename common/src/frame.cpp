// The reliability programs' screen frame, their bar entry and the key waits.
#include "tvx/frame.h"

#include <algorithm>

#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"

namespace tvx {
namespace {

using glyph::full_block;
using glyph::repeated;

}  // namespace

// Centres the heading on 62 columns: 20 characters give (62 - 20) / 2 = column 21. From 62
// characters on the quotient is zero or negative, and the lower bound of 1 keeps the column on the
// screen.
int heading_column(const std::string& heading) {
    long col = round_half_even((62.0 - static_cast<double>(heading.size())) / 2.0);
    return static_cast<int>(std::max(col, 1L));
}

// All four edges are inclusive, so left 1 and right 48 give a line of 48 characters. The sides
// also run through the top and bottom rows, so the corners must be printed last or they would be
// overwritten.
void DrawBox(pc::Screen& screen, int left, int right, int top, int bottom) {
    const std::string line = repeated(glyph::double_horizontal, right - left + 1);
    print_at(screen, top, left, line);
    print_at(screen, bottom, left, line);
    for (int row = top; row <= bottom; ++row) {
        print_at(screen, row, left, std::string(1, glyph::double_vertical));
        print_at(screen, row, right, std::string(1, glyph::double_vertical));
    }
    print_at(screen, top, left, std::string(1, glyph::top_left));
    print_at(screen, top, right, std::string(1, glyph::top_right));
    print_at(screen, bottom, left, std::string(1, glyph::bottom_left));
    print_at(screen, bottom, right, std::string(1, glyph::bottom_right));
}

void ScreenFrame(pc::Screen& screen, int frame_type, const std::string& heading,
                 const std::string& part_number, const std::string& char_tested) {
    screen.cls();
    // A heading longer than 60 characters starts at column 1 and is cut at column 80.
    const int col = heading_column(heading);
    print_at(screen, 1, col, heading.substr(0, static_cast<std::size_t>(81 - col)),
             pc::LineEnd::newline);
    DrawBox(screen, 1, 48, 7, 22);
    DrawBox(screen, 50, 80, 16, 22);
    if (frame_type == 2 || frame_type == 3) DrawBox(screen, 55, 75, 10, 14);
    print_at(screen, 25, 5, std::string("F2 ") + full_block + " TO EXIT");
    // Other frame types ignore both texts. The first label fills columns 1 to 10, so a part number
    // of more than 20 characters is overprinted from column 31.
    if (frame_type == 3) {
        print_at(screen, 3, 1, "PART NO.: " + part_number, pc::LineEnd::newline);
        print_at(screen, 3, 31, "CHAR. TESTED: " + char_tested, pc::LineEnd::newline);
    }
}

// Ends on Enter or on an extended key. Either way EntryText holds what was typed so far, so a
// caller must look at KeyExit to tell an accepted entry from an interrupted one.
BarResult BarEntry(pc::Machine& machine, int row, int column, int width, KeyboardStep step) {
    pc::Screen& screen = machine.screen();
    print_at(screen, row, column, repeated(full_block, width));
    BarResult result;
    std::string& text = result.EntryText;
    // A bar without width starts full: it takes no characters but still answers Enter and extended
    // keys.
    bool full = width <= 0;
    if (step == KeyboardStep::set_locks) machine.keyboard().set_locks(pc::LockState{0x60});
    for (;;) {
        const std::string key = machine.keyboard().wait();
        if (key.size() >= 2) {
            result.KeyExit = true;
            result.KeyCode = static_cast<unsigned char>(key[1]);
            return result;
        }
        const int length = static_cast<int>(text.size());
        const char c = key[0];
        if (c == pc::key::backspace) {
            if (text.empty()) continue;
            text.pop_back();
            full = false;
            // Here length is still the count before the removal: with width 5 and length 3, two
            // characters and 5 - 3 + 1 = 3 blocks redraw the whole bar.
            print_at(screen, row, column, text + repeated(full_block, width - length + 1));
        } else if (c == pc::key::enter) {
            // Blanks the blocks that were not typed over, so only the entry stays on the screen.
            print_at(screen, row, column + length, repeated(' ', width - length));
            return result;
        } else if (!full) {
            text += c;
            print_at(screen, row, column + length, std::string(1, c));
            // In a bar of 5 the fifth character arrives with length 4 and fills it; further
            // characters are dropped until a backspace.
            if (length + 1 >= width)
                full = true;
            else
                print_at(screen, row, column + length + 1,
                         repeated(full_block, width - length - 1));
        }
    }
}

std::string WaitKey(pc::Machine& machine) {
    std::string key = machine.keyboard().wait();
    // Only ordinary keys are upper-cased: the scan codes of extended keys stay as they are
    // (upper-casing would turn Ctrl-Left, 115, into Del, 83).
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        key[0] = static_cast<char>(key[0] - 'a' + 'A');
    return key;
}

// Ordinary keys are discarded while waiting. The unsigned cast keeps codes above 127 from turning
// negative.
int WaitExtendedKey(pc::Machine& machine) {
    for (;;) {
        const std::string key = machine.keyboard().wait();
        if (key.size() >= 2) return static_cast<unsigned char>(key[1]);
    }
}

}  // namespace tvx
