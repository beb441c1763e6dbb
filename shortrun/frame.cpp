// The frame every text screen of SHORTRUN shares (a double-line frame, the wide left panel,
// the right information and instruction areas), its colours, the selected-products panel of
// the study and characteristic screens, the yes/no question and the entry field.
#include <cmath>

#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/edit_field.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"

namespace shortrun {
namespace {

using namespace tvx::glyph;

std::string line_of(int count) {
    return repeated(double_horizontal, count);
}

void glyph_at(State& state, int row, int col, char glyph) {
    print_at(state, row, col, std::string(1, glyph));
}

// Leaves the colours alone when the display has none, so callers set colours without testing the
// display first.
void colour(State& state, int fg, int bg) {
    if (state.colour_display()) state.machine.screen().color(fg, bg);
}

std::string product_line(const ProductEntry& entry) {
    return tvx::format_template(
        "### \\              \\  \\      \\",
        {static_cast<double>(entry.item), entry.product, entry.identification});
}

}  // namespace

void print_at(State& state, int row, int col, std::string_view text) {
    tvx::print_at(state.machine.screen(), row, col, text);
}

void blank_at(State& state, int row, int col, int width) {
    print_at(state, row, col, std::string(static_cast<std::size_t>(width), ' '));
}

// A display without colour gets its text mode set here; a colour display keeps the mode it is in.
// Scheme "M" uses 7 on 0 for text and 0, 7 as the other pair, and every other scheme takes the
// defaults of ColourSet.
void SetScreenColours(State& state) {
    pc::Screen& screen = state.machine.screen();
    if (!state.colour_display()) screen.set_mode(tvx::text_mode(state.display));
    screen.show_cursor(true);
    screen.set_cursor_shape(0, 7);
    if (state.ColourScheme == "M")
        state.colours = tvx::ColourSet{7, 0, 0, 7};
    else
        state.colours = tvx::ColourSet{};
}

// The order matters because later prints overwrite earlier ones: the verticals and long lines go
// down first, then the corners and tees that join them, and last the texts that sit on the lines.
// The screen is cleared in c1 on c2, the frame is drawn in c4 on c3, and c1 on c2 is set again at
// the end for whatever the caller prints next.
void DrawFrame(State& state) {
    const tvx::ColourSet& c = state.colours;
    pc::Screen& screen = state.machine.screen();
    colour(state, c.c1, c.c2);
    screen.cls();
    colour(state, c.c4, c.c3);
    for (int col : {1, 48, 80})
        for (int row = 2; row <= 24; ++row) glyph_at(state, row, col, double_vertical);
    glyph_at(state, 1, 1, top_left);
    glyph_at(state, 1, 80, top_right);
    print_at(state, 1, 2, line_of(78));
    print_at(state, 25, 2, line_of(78));
    glyph_at(state, 25, 1, bottom_left);
    glyph_at(state, 25, 80, bottom_right);
    glyph_at(state, 1, 48, tee_down);
    glyph_at(state, 25, 48, tee_up);
    glyph_at(state, 11, 48, tee_right);
    glyph_at(state, 11, 80, tee_left);
    print_at(state, 11, 49, line_of(31));
    print_at(state, 1, 49, "VOL: " + state.Volume + " " + tvx::trimmed(state.VolumeLabel));
    print_at(state, 1, 36, state.machine.clock().date_text());
    print_at(state, 11, 58, "INSTRUCTION");
    print_at(state, 1, 2, state.DatabaseKind);
    // Centres the title near column 21 of the top line. A title of 17 characters gives 21 - 8.5 =
    // 12.5, which rounds half to even, so it starts in column 12 and ends in column 28.
    const double half = static_cast<double>(state.ScreenTitle.size()) / 2.0;
    print_at(state, 1, static_cast<int>(tvx::round_half_even(21.0 - half)), state.ScreenTitle);
    colour(state, c.c1, c.c2);
}

void RestoreColours(State& state) {
    colour(state, state.colours.c1, state.colours.c2);
}

// Splits the left panel at row 16, with tees replacing the frame's verticals in columns 1 and 48.
// The band's colours stay set on return; RestoreColours brings back the text colours.
void DrawStudiesBand(State& state) {
    if (state.ColourScheme == "M")
        colour(state, 7, 0);
    else
        colour(state, state.colours.c4, state.colours.c3);
    glyph_at(state, 16, 1, tee_right);
    print_at(state, 16, 2, line_of(46));
    glyph_at(state, 16, 48, tee_left);
    print_at(state, 16, 14, "SELECTED STUDIES");
}

// Steps through 1 to count. With first_flag 'F' and a count of 3, successive calls give 1, 2, 3,
// and the fourth sets last_flag to 'T' and holds current at 3. A count of 0 sets last_flag on the
// first call and leaves current at 0. last_flag is never cleared here, so the caller resets it
// before another pass.
void NextProduct(char& first_flag, int& current, char& last_flag, int count) {
    if (first_flag == 'F') {
        current = 1;
        first_flag = 'T';
    } else {
        ++current;
    }
    if (current > count) {
        last_flag = 'T';
        current = count;
    }
}

void ShowCurrentProduct(State& state, int k) {
    const tvx::ColourSet& c = state.colours;
    const int line = (k - 1) % 5;
    print_at(state, 2, 54, "SELECTED PRODUCTS");
    print_at(state, 3, 49, "No. PRODUCT           ID");
    if (line == 0) {
        for (int row = 4; row <= 8; ++row) blank_at(state, row, 49, 30);
        // The mark of the previous page's fifth product stands in column 47, outside the blanked
        // panel, and has to be removed separately.
        if (!state.colour_display()) blank_at(state, 8, 47, 1);
    }
    if (state.colour_display()) {
        colour(state, c.c2, c.c1);
        print_at(state, line + 4, 49, product_line(state.ProductTable[k]));
        colour(state, c.c1, c.c2);
        if (state.ColourScheme != "M") state.machine.screen().set_border(c.c3);
        if (line != 0) {
            // The previous product is printed again in the normal colours, which takes its
            // highlight away.
            blank_at(state, line + 3, 49, 30);
            print_at(state, line + 3, 49, product_line(state.ProductTable[k - 1]));
        }
        return;
    }
    // Without colour an arrow in column 47, just left of the panel's frame line, takes the place
    // of the highlight.
    print_at(state, line + 4, 49, product_line(state.ProductTable[k]));
    print_at(state, line + 4, 47, "\x1A");
    if (line != 0) blank_at(state, line + 3, 47, 1);
}

// F1 asks show_page for the next page. F3 goes back to the top, and only after an F1: zeroing
// last_listed makes show_page start again from the first entry. Other keys do nothing.
void scroll_list(State& state, ListPage& list, char key, const std::function<void()>& show_page) {
    if (key == pc::key::f1) {
        list.scrolled = true;
        show_page();
    } else if (key == pc::key::f3 && list.scrolled) {
        list.scrolled = false;
        list.last_listed = 0;
        show_page();
        blank_at(state, 19, 49, 25);
    }
}

bool ConfirmYesNo(State& state) {
    print_at(state, 18, 49, "Are You Sure Y/N? ");
    std::string answer;
    while (answer != "Y" && answer != "N") answer = tvx::WaitKey(state.machine);
    blank_at(state, 18, 49, 20);
    return answer == "Y";
}

// A "no" replaces the key with taken_back, so the caller's later tests of the key no longer match
// it; a "yes" leaves the key as it was.
void ConfirmYesNo(State& state, char& key) {
    if (!ConfirmYesNo(state)) key = taken_back;
}

// Edits text in place and returns the key that ended the field.
std::string edit_field(State& state, int row, int col, std::string& text, int width,
                       std::string_view exit_keys, std::string_view field_type) {
    // A value whose digits are longer than the field is cut to it, as the field shows it.
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
    std::string last_key;
    float cancel = 0;
    tvx::EditFieldLook look;
    look.blinking_cursor = state.DisplayType == "H";
    tvx::EditField(state.machine, row, col, text, width, exit_keys, field_type, last_key, "",
                   cancel, look);
    return last_key;
}

bool number_field_left(State& state, int row, int col, std::string& text, int width) {
    return scan_of(edit_field(state, row, col, text, width, pc::scan_list({pc::key::f2}), "N")) ==
           pc::key::f2;
}

// A value outside the 16-bit integer range becomes 0, so 40000 reads as 0 and fails a caller's
// test for numbers from 1 up.
int entered_number(const std::string& text) {
    const long value = tvx::round_half_even(tvx::entry_value(text));
    if (value < -32768 || value > 32767) return 0;
    return static_cast<int>(value);
}

// An extended key is two bytes, 0 and the scan code; an ordinary key or an empty string gives
// '\0'.
char scan_of(const std::string& last_key) {
    return last_key.size() >= 2 ? last_key[1] : '\0';
}

// Pads on the right with the fill glyph, so "AB" at width 5 gains three of them. Text already as
// long as the field, or longer, is returned whole.
std::string PadField(const std::string& text, int width) {
    std::string field = text;
    if (static_cast<int>(field.size()) < width)
        field.append(static_cast<std::size_t>(width) - field.size(), fill);
    return field;
}

}  // namespace shortrun
