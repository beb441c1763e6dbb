// The terminal backend: shows the virtual PC's screen in the terminal the program runs in and
// reads its keys.
//
// Flow of a frame: present(screen) → (only when the screen changed or the terminal was resized)
// view_of(screen) → Painter::paint diffs it against what the terminal shows → one write(2).
// A graphics screen with more than text goes out as a kitty or sixel image when the terminal
// said it can show one (asked once, at the first such screen), else as the hybrid text view.
// Flow of a key: poll_key → poll(2) up to 15 ms → read up to the end of one key → KeyDecoder →
// one PC key per call.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <stdexcept>

#include "colours.h"
#include "images.h"
#include "key_decoder.h"
#include "painter.h"
#include "pc/error.h"
#include "pc/png.h"
#include "pc/screen.h"
#include "pc/terminal_backend.h"
#include "tty.h"
#include "view.h"

namespace pc {
namespace {

using namespace term;

constexpr int in_fd = 0;
constexpr int out_fd = 1;
// How long poll_key waits for a key that is not there: long enough that waiting costs no CPU,
// short enough for the programs' blinking cursors.
constexpr int key_wait_ms = 15;
// The longest wait for the terminal's answers to the image query, and in tmux the extra time
// given to the outer terminal's answers after tmux's own.
constexpr std::int64_t query_wait_ms = 500;
constexpr std::int64_t outer_answer_ms = 100;
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view image_hint =
    "A terminal with kitty or sixel graphics shows this chart as a picture.";

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? "" : v;
}

class TerminalBackend final : public Backend {
  public:
    explicit TerminalBackend(TerminalKind kind)
        : kind_(kind),
          cursor_style_(kind.linux_console ? CursorStyle::linux_console : CursorStyle::decscusr),
          painter_(kind.colours, cursor_style_) {
        tty::take_over(in_fd, out_fd);
        tty::set_leave_extra(cursor_reset(cursor_style_));
        tty::write_all(out_fd, enter_sequence);
        // The Linux console has no alternate screen: the shell's text must be cleared away.
        if (kind.linux_console) painter_.invalidate();
        set_size();
    }
    ~TerminalBackend() override { tty::give_back(); }

    void present(const Screen& screen) override;
    std::string poll_key() override;
    bool shift_known() const override { return false; }
    void dump(const Screen&) override {}
    void note(std::string_view) override {}
    void set_title(std::string_view text) override;
    void suspend() override;
    void resume() override;

  private:
    TerminalKind kind_;
    CursorStyle cursor_style_;
    Painter painter_;
    PngEncoder png_;  // kitty images, with the same buffers each time
    KeyDecoder decoder_;
    std::deque<std::string> keys_;
    tty::Size size_;
    std::uint64_t generation_ = 0;
    bool redraw_ = true;
    bool asking_for_room_ = false;
    bool asked_images_ = false;
    ImageProtocol images_ = ImageProtocol::none;
    bool image_shown_ = false;
    bool cleared_for_image_ = false;  // false after a resize: the terminal may show anything
    std::string title_;               // the host's title
    bool title_hint_ = false;         // the image hint follows it

    void set_size();
    void send(std::string_view bytes);
    void read_input(int wait_ms);
    std::vector<std::string> read_one_key();
    ImageProtocol image_protocol();
    std::string image_of(const Screen& screen, Placement at);
    void hint_in_title(bool wanted);
    void send_title();
    std::string leave_image();
    void ask_for_room();
};

void TerminalBackend::set_size() {
    size_ = tty::size_of(out_fd);
    painter_.set_terminal_size(size_.columns, size_.rows);
}

void TerminalBackend::send(std::string_view bytes) {
    if (!bytes.empty()) tty::write_all(out_fd, bytes);
}

void TerminalBackend::present(const Screen& screen) {
    if (tty::take_continued()) {
        image_shown_ = false;  // giving the terminal back deleted it
        resume();
    }
    if (tty::take_resize()) {
        set_size();
        painter_.invalidate();
        redraw_ = true;
        cleared_for_image_ = false;
        asking_for_room_ = false;
    }
    if (!redraw_ && screen.generation() == generation_) return;
    generation_ = screen.generation();
    redraw_ = false;
    // A terminal that does not tell its size (0 x 0) is taken to be large enough.
    bool known = size_.columns > 0 && size_.rows > 0;
    if (known && (size_.columns < view_columns || size_.rows < view_rows)) {
        ask_for_room();
        return;
    }
    asking_for_room_ = false;
    bool picture = is_picture(screen);
    if (picture && image_protocol() != ImageProtocol::none) {
        hint_in_title(false);
        send(image_of(screen, placement_in(size_.columns, size_.rows, true)));
        return;
    }
    View view = view_of(screen, kind_.utf8, size_.columns, size_.rows);
    // Without images a chart is braille; the line beside it says what would show it better.
    if (picture) {
        view.note_row = note_row_for(view, size_.rows);
        if (view.note_row > 0) view.note = image_hint;
    }
    hint_in_title(picture && view.note_row == 0);
    std::string out = leave_image();
    out += painter_.paint(view);
    send(out);
}

// The hint goes into the title when there is no row for it beside the view: after the host's
// title, which stays as it was otherwise.
void TerminalBackend::hint_in_title(bool wanted) {
    if (wanted == title_hint_) return;
    title_hint_ = wanted;
    send_title();
}

void TerminalBackend::send_title() {
    std::string text = title_;
    if (title_hint_) text += (text.empty() ? "" : " - ") + std::string(image_hint);
    send("\x1b]2;" + text + "\x1b\\");
}

void TerminalBackend::ask_for_room() {
    if (asking_for_room_) return;
    asking_for_room_ = true;
    hint_in_title(false);  // no chart is shown meanwhile
    std::string out = leave_image();
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    const std::string request = "Please enlarge the terminal to at least 80 x 25 (it is " +
                                std::to_string(size_.columns) + " x " + std::to_string(size_.rows) +
                                ").";
    int row = 1;
    for (const std::string& line : wrapped_at_words(request, size_.columns)) {
        if (row > size_.rows) break;
        out += "\x1b[" + std::to_string(row++) + ";1H" + line;
    }
    send(out);
    painter_.invalidate();
}

std::string TerminalBackend::leave_image() {
    if (!image_shown_) return "";
    image_shown_ = false;
    tty::set_leave_extra(cursor_reset(cursor_style_));
    painter_.invalidate();
    return images_ == ImageProtocol::kitty ? kitty_delete(kind_.tmux) : "";
}

// The picture from the same pixels as a headless run's PNG, over the view's place at its scale
// (the terminal scales a kitty image to its cells; sixel images are scaled here to the cells'
// pixels).
std::string TerminalBackend::image_of(const Screen& screen, Placement at) {
    std::string out;
    if (!image_shown_ || !cleared_for_image_) out += "\x1b[0m\x1b[?25l\x1b[2J";
    cleared_for_image_ = true;
    out += "\x1b[" + std::to_string(at.top) + ";" + std::to_string(at.left) + "H";
    int columns = view_columns * at.scale, rows = view_rows * at.scale;
    if (images_ == ImageProtocol::kitty) {
        out += kitty_image(png_.encode(screen), kind_.tmux, columns, rows);
        tty::set_leave_extra(kitty_delete(kind_.tmux) + std::string(cursor_reset(cursor_style_)));
    } else {
        int cell_w = size_.columns > 0 ? size_.width_px / size_.columns : 0;
        int cell_h = size_.rows > 0 ? size_.height_px / size_.rows : 0;
        auto [w, h] = sixel_size(screen.info(), cell_w, cell_h, at.scale);
        // The cursor goes below a sixel image; on the last row that would scroll the screen.
        if (at.top + rows > size_.rows && size_.rows > 0) {
            w = w * (rows - 1) / rows;
            h = h * (rows - 1) / rows;
        }
        std::string image = sixel(scale(indexed_image(screen), w, h));
        out += kind_.tmux ? tmux_wrap(image) : image;
    }
    image_shown_ = true;
    painter_.invalidate();
    return out;
}

// Asks once whether the terminal shows images. Keys typed meanwhile are kept.
ImageProtocol TerminalBackend::image_protocol() {
    if (asked_images_) return images_;
    asked_images_ = true;
    decoder_.take_replies();
    send(image_query(kind_.tmux));
    std::vector<std::string> replies;
    int da1_answers = 0;
    std::int64_t start = tty::now_ms();
    std::int64_t until = start + query_wait_ms;
    while (tty::now_ms() < until) {
        read_input(10);
        for (std::string& r : decoder_.take_replies()) {
            if (is_da1_reply(r) && ++da1_answers == 1)
                until = kind_.tmux ? std::min(until, tty::now_ms() + outer_answer_ms) : 0;
            replies.push_back(std::move(r));
        }
        if (da1_answers >= (kind_.tmux ? 2 : 1)) break;
    }
    images_ = protocol_from_replies(replies);
    return images_;
}

void TerminalBackend::read_input(int wait_ms) {
    if (decoder_.pending())
        wait_ms = static_cast<int>(
            std::clamp<std::int64_t>(decoder_.deadline_ms() - tty::now_ms(), 0, wait_ms));
    pollfd pfd{in_fd, POLLIN, 0};
    int ready = ::poll(&pfd, 1, wait_ms);
    if (ready > 0 && (pfd.revents & POLLIN) == 0) {
        // The terminal went away (hang-up without SIGHUP): nobody can answer any more.
        throw ProgramExit{1};
    }
    std::vector<std::string> keys = ready > 0 ? read_one_key() : decoder_.timeout(tty::now_ms());
    for (std::string& k : keys) keys_.push_back(std::move(k));
}

// Reads byte by byte up to the end of one key, so that keys typed ahead stay in the terminal's
// queue and reach the next program when this one hands over.
std::vector<std::string> TerminalBackend::read_one_key() {
    std::vector<std::string> keys;
    for (;;) {
        char byte = 0;
        ssize_t n = ::read(in_fd, &byte, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return keys;
        if (n <= 0) throw ProgramExit{1};  // the terminal is gone
        keys = decoder_.feed({&byte, 1}, tty::now_ms());
        pollfd more{in_fd, POLLIN, 0};
        if (!keys.empty() || ::poll(&more, 1, 0) <= 0) return keys;
    }
}

std::string TerminalBackend::poll_key() {
    if (keys_.empty()) {
        read_input(key_wait_ms);
        decoder_.take_replies();  // late answers to a query are not keys
    }
    // Keys typed while the request to enlarge the terminal hides the screen would act blindly
    // (an F2 there went back): they are dropped.
    if (asking_for_room_) keys_.clear();
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

// OSC 2 sets the window title (in tmux the pane title); the text is one line without
// control characters, so it cannot end the sequence early.
void TerminalBackend::set_title(std::string_view text) {
    title_ = text;
    send_title();
}

// Before the process is replaced or a command runs: the settings go back, the screen stays
// (the successor draws over it, so the shell's screen never shows in between).
void TerminalBackend::suspend() {
    send(leave_image() + "\x1b[0m" + std::string(cursor_reset(cursor_style_)) + "\x1b[?25h");
    tty::release_settings();
}

// After a command (or a stop): it may have left the alternate screen or drawn on it, so draw
// everything.
void TerminalBackend::resume() {
    tty::raw_again();
    send(enter_sequence);
    set_size();
    painter_.invalidate();
    redraw_ = true;
    asking_for_room_ = false;
    cleared_for_image_ = false;
}

}  // namespace

std::unique_ptr<Backend> make_terminal_backend(const Settings&, std::string) {
    TerminalKind kind = terminal_kind(environment);
    if (!isatty(in_fd) || !isatty(out_fd)) {
        throw std::runtime_error(
            "the terminal display needs a terminal on standard input and output; "
            "set TALVEX_DISPLAY=headless to run from a key script instead");
    }
    if (!kind.usable) {
        std::string term = environment("TERM");
        throw std::runtime_error(
            "the terminal display needs a terminal with cursor movement and colours, but TERM " +
            (term.empty() ? std::string("is not set") : "is \"" + term + "\"") +
            "; set TERM to the terminal's type (for example xterm-256color), or set "
            "TALVEX_DISPLAY=headless to run from a key script instead");
    }
    return std::make_unique<TerminalBackend>(kind);
}

}  // namespace pc
