// Turns views into the bytes that bring the terminal from what it shows to what it should
// show: only the cells that changed, each reached by CUP, coloured by SGR when the colours
// differ from the last ones sent, then the view's note line and the cursor (DECTCEM, DECSCUSR).
// After `invalidate`, or when the view moves or changes its size, the terminal is assumed to
// show anything, so the next paint clears it (ED) and sends every cell. The first paint sends
// every cell without clearing: the screen was just entered (and so is empty) or shows the last
// screen of the program that handed over, which is drawn over without a blank screen in
// between; only what lies around the view is erased, where the terminal may have echoed keys
// typed during the hand-over.
#pragma once

#include <optional>
#include <string>

#include "colours.h"
#include "view.h"

namespace pc::term {

// How the terminal sets the cursor's shape: DECSCUSR, or the Linux console's "ESC [ ? n c"
// (where DECSCUSR would print a stray character).
enum class CursorStyle { decscusr, linux_console };

// The bytes that give the cursor the terminal's own default shape again.
std::string_view cursor_reset(CursorStyle style);

class Painter {
  public:
    explicit Painter(ColourLevel level, CursorStyle style = CursorStyle::decscusr)
        : level_(level), style_(style) {}

    // The bytes to send so that the terminal shows `wanted`.
    std::string paint(const View& wanted);
    // The terminal's size in cells (0 when unknown), for erasing what lies around the view.
    void set_terminal_size(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
    }
    // Forget what the terminal shows (after a resize, a command, an image or a message).
    void invalidate() {
        valid_ = false;
        clear_ = true;
        cursor_visible_.reset();
        cursor_shape_.reset();
    }

  private:
    ColourLevel level_;
    CursorStyle style_;
    View shown_;
    bool valid_ = false;
    bool valid_once_ = false;  // a view was painted since the start
    bool clear_ = false;
    int top_ = 1, left_ = 1;  // where the view's first cell is in the terminal
    std::string note_;
    int note_row_ = 0;
    int colours_ = -1;       // fg * 16 + bg last sent, -1 unknown
    int row_ = 0, col_ = 0;  // where the terminal's cursor is, 0 unknown
    int columns_ = 0, rows_ = 0;
    std::optional<bool> cursor_visible_;
    std::optional<CursorShape> cursor_shape_;

    std::string erase_around(const View& view) const;
    void start_over(std::string& out, const View& wanted);
    void move_to(std::string& out, int row, int col);
    void paint_note(std::string& out, const View& wanted);
    bool bridge(std::string& out, int row, int col);
    void paint_cursor(std::string& out, const View& wanted);
};

}  // namespace pc::term
