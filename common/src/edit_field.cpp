// EditField. One call: draw the field, then poll the keyboard; every key is either typed into
// the text (overtype, or append behind the last character while there is room), an edit key
// on the cursor offset p (0 = first cell, never past the text length), an exit key that ends
// the entry, or ignored. Empty polls blink the cursor cell on the "H" display.
#include "tvx/edit_field.h"
#include "tvx/glyphs.h"

#include <algorithm>

#include "pc/keys.h"
#include "pc/machine.h"

namespace tvx {
namespace {

// These are the only characters an "N" field takes; there is no blank and no exponent letter among
// them.
constexpr std::string_view numeric_chars = "0123456789-+.";

void upper_case(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool listed(std::string_view keys, char s) {
    return keys.find(s) != std::string_view::npos;
}

// Expects the second character of a two-character key, not a typed letter.
bool is_edit_key(char s) {
    using namespace pc::key;
    for (const int k : {left, right, ins, del, home, end})
        if (s == k) return true;
    return false;
}

// Edits the caller's string in place through a reference, with no copy to go back to. Each method
// keeps p_ within 0..length(), so p_ can serve as an insert position, but as an index only while
// it is below length().
class Editor {
  public:
    Editor(pc::Machine& machine, int row, int col, std::string& text, int width,
           const EditFieldLook& look)
        : screen_(machine.screen()),
          row_(row),
          col_(col),
          text_(text),
          width_(width),
          look_(look) {}

    void first_draw() {
        screen_.locate(row_, col_);
        std::string field = text_ + fill(width_ - length());
        // The two blanks lie outside the field's width, and redraw() leaves them alone.
        if (look_.form == EditFieldForm::gauge_import) field += "  ";
        write(field);
    }

    void place_cursor() { screen_.locate(row_, col_ + p_); }

    // One empty poll of the blinking cursor: the block for a phase, then the character.
    void blink() {
        const bool block = (empty_polls_ / blink_phase_polls) % 2 == 0;
        ++empty_polls_;
        // Prints only when the phase changes. The block shows in the even phases, so the first
        // empty poll after a key draws it at once.
        if (block == block_shown_ && empty_polls_ > 1) return;
        block_shown_ = block;
        place_cursor();
        write(std::string(1, block ? glyph::full_block : under_cursor()));
    }

    // A key arrived: the cell under the cursor shows its character again.
    void end_blink() {
        // Must run before the key moves p_ or changes the text, because the block stands in the
        // cell that p_ names now.
        if (block_shown_) {
            place_cursor();
            write(std::string(1, under_cursor()));
        }
        block_shown_ = false;
        empty_polls_ = 0;
    }

    void type(char c) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // With width 5 and text "AB", a "C" at p_ 2 is appended and p_ becomes 3; at p_ 1 it
        // replaces the "B". Behind the last character of a full field the key is dropped.
        if (length() < width_ && p_ == length()) {
            place_cursor();
            write(std::string(1, c));
            text_ += c;
            ++p_;
        } else if (p_ < length()) {
            place_cursor();
            write(std::string(1, c));
            text_[static_cast<std::size_t>(p_)] = c;
            ++p_;
        }
    }

    void edit_key(char s) {
        const auto at = static_cast<std::size_t>(p_);
        switch (s) {
            case pc::key::left:
                if (p_ > 0) --p_;
                break;
            case pc::key::right:
                if (p_ < length()) ++p_;
                break;
            case pc::key::home:
                p_ = 0;
                break;
            case pc::key::end:
                p_ = length();
                break;
            case pc::key::del:
                if (length() > 0 && p_ < length()) {
                    // p_ stays, so the next character moves under the cursor and repeated presses
                    // delete to the right.
                    text_.erase(at, 1);
                    redraw();
                }
                break;
            case pc::key::ins:
                if (length() < width_) {
                    // Opens a gap without moving p_, so the next typed character fills it: "AC" at
                    // p_ 1 becomes "A C", and typing "B" gives "ABC". At the end of the text this
                    // appends a blank.
                    text_.insert(at, 1, ' ');
                    redraw();
                }
                break;
            default:
                break;
        }
    }

    void backspace() {
        if (p_ > 0 && length() > 0) {
            text_.erase(static_cast<std::size_t>(p_ - 1), 1);
            // Has to precede redraw(), which places the cursor from p_.
            --p_;
            redraw();
        }
    }

  private:
    pc::Screen& screen_;
    int row_, col_;
    std::string& text_;
    int width_;
    const EditFieldLook& look_;
    int p_ = 0;
    int empty_polls_ = 0;
    bool block_shown_ = false;

    int length() const { return static_cast<int>(text_.size()); }
    static std::string fill(int count) { return glyph::repeated(glyph::fill, count); }
    // Behind the last character there is nothing to index, so a blank stands in.
    char under_cursor() const { return p_ < length() ? text_[static_cast<std::size_t>(p_)] : ' '; }
    void write(const std::string& text) {
        // The short_run form ends each print with a newline, so every write needs the cursor
        // located first.
        screen_.print(text, look_.form == EditFieldForm::short_run ? pc::LineEnd::newline
                                                                   : pc::LineEnd::stay);
    }
    void redraw() {
        screen_.locate(row_, col_);
        // Padding to the full width overwrites the cell that a shortened text no longer covers.
        write(text_ + fill(width_ - length()));
        place_cursor();
    }
};

}  // namespace

// Text is changed as keys arrive, so leaving with Esc keeps the edits. LastKey returns the key
// that ended the entry.
void EditField(pc::Machine& machine, int Row, int Column, std::string& Text, int Width,
               std::string_view ExitKeys, std::string_view FieldType, std::string& LastKey,
               std::string_view ExitKeysFirst, float& CancelFlag, const EditFieldLook& look) {
    pc::Screen& screen = machine.screen();
    Editor editor(machine, Row, Column, Text, Width, look);
    editor.first_draw();
    for (;;) {
        editor.place_cursor();
        LastKey = machine.keyboard().poll();
        // Tested before LastKey is used, so a key from the same poll is not applied.
        if (CancelFlag == 1.0f) {
            CancelFlag = 0;
            return;
        }
        while (LastKey.empty()) {
            if (look.blinking_cursor) editor.blink();
            LastKey = machine.keyboard().poll();
            // Here the flag stays 1 for the caller, while the check after the first poll clears
            // it.
            if (CancelFlag == 1.0f) return;
        }
        editor.end_blink();
        editor.place_cursor();
        screen.show_cursor(true);
        screen.set_cursor_shape(0, 13);
        if (LastKey.size() >= 2) {
            const char s = LastKey[1];
            // With "Y", a key that is both an exit key and an edit key ends the entry; otherwise
            // editing wins.
            if (ExitKeysFirst == "Y" && listed(ExitKeys, s)) break;
            if (is_edit_key(s))
                editor.edit_key(s);
            else if (listed(ExitKeys, s))
                break;
            // Keeps the second character of such a key from being taken for typed text below.
            continue;
        }
        const char c = LastKey[0];
        if (c == pc::key::backspace)
            editor.backspace();
        else if (FieldType == "N" && listed(numeric_chars, c))
            editor.type(c);
        else if (FieldType == "C" && c >= ' ' && c <= '~')
            editor.type(c);
        else if (c == pc::key::enter || c == pc::key::esc)
            break;
    }
    // Typed letters are already upper case, so this folds what the caller passed in. The cancel
    // returns skip it.
    upper_case(Text);
}

}  // namespace tvx
