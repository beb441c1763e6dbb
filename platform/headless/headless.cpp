// The headless backend: keys come from a key script on standard input, screens go to a
// transcript (TALVEX_SCREEN, or standard output).
//
// The script is read with read(2) one byte at a time, never ahead, so that a program started
// by hand-over goes on reading the same script where its caller stopped. Line ends in the
// script are ignored; "<Name>" is a key name; "<Dump>" writes the screen and reads on.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "pc/error.h"
#include "pc/fonts.h"
#include "pc/headless_backend.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/numbered_files.h"
#include "pc/png.h"
#include "pc/screen.h"
#include "pc/settings.h"

namespace pc {
namespace {

constexpr std::size_t longest_token = 32;  // a "<" without ">" this soon is a bad token

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a transcript that cannot be written loses the rest of the text
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string hex2(int fg, int bg) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[fg & 15], digits[bg & 15]};
}

std::string file_name_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string stem_of(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

class Headless : public Backend {
  public:
    Headless(const Settings& settings, std::string program) : program_(std::move(program)) {
        if (settings.screen_file.empty()) {
            fd_ = STDOUT_FILENO;
        } else {
            fd_ = ::open(settings.screen_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                         0644);
            if (fd_ < 0)
                throw std::invalid_argument("TALVEX_SCREEN=\"" + settings.screen_file +
                                            "\": cannot open the transcript file");
            images_ = NumberedFiles(dir_of(settings.screen_file),
                                    stem_of(file_name_of(settings.screen_file)) + "-", {"png"});
        }
        off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        position_ = at < 0 ? 0 : static_cast<long>(at);
    }

    ~Headless() override {
        if (fd_ != STDOUT_FILENO) ::close(fd_);
    }

    void present(const Screen& screen) override { last_ = &screen; }

    std::string poll_key() override {
        for (;;) {
            long at = position_ + 1;
            int c = next_byte();
            if (c < 0) exhausted();
            if (c == '\n' || c == '\r') continue;
            if (c == 0) bad_script("a NUL byte (no key types it alone)", at);
            if (c == '<') {
                std::string name = read_key_name(at);
                if (name == "Dump") {
                    if (last_ != nullptr) dump(*last_);
                    continue;
                }
                return key_for(name, at);
            }
            if (c >= 0x80) return std::string(1, static_cast<char>(typed_utf8(c, at)));
            return std::string(1, static_cast<char>(c));
        }
    }

    void dump(const Screen& screen) override {
        ++screens_;
        const ModeInfo& info = screen.info();
        std::string text = "--- screen " + std::to_string(screens_) + " program=" + program_ +
                           " mode=" + mode_name(screen.mode()) + "\n";
        for (int r = 1; r <= info.rows; ++r) {
            std::string row;
            for (int c = 1; c <= info.columns; ++c) row += static_cast<char>(screen.cell(r, c).ch);
            text += cp437_to_utf8(row) + "\n";
        }
        text += "--- colours\n";
        for (int r = 1; r <= info.rows; ++r) {
            for (int c = 1; c <= info.columns; ++c) {
                Cell cell = screen.cell(r, c);
                text += hex2(cell.fg, cell.bg);
            }
            text += "\n";
        }
        if (is_graphics(screen.mode())) text += "--- image " + write_image(screen) + "\n";
        text += "--- end\n";
        write_all(fd_, text);
    }

    void note(std::string_view line) override {
        std::string text(line);
        text += '\n';
        write_all(fd_, text);
    }

  private:
    std::string program_;
    int fd_ = STDOUT_FILENO;
    NumberedFiles images_{".", "screen-", {"png"}};
    PngEncoder encoder_;
    int screens_ = 0;
    long position_ = 0;  // bytes of the script consumed (from the start of the file when seekable)
    const Screen* last_ = nullptr;

    int next_byte() {
        unsigned char byte = 0;
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (n == 1) {
                ++position_;
                return byte;
            }
            if (n < 0 && errno == EINTR) continue;
            return -1;
        }
    }

    [[noreturn]] void exhausted() {
        if (last_ != nullptr) dump(*last_);
        note("--- keys exhausted");
        throw ProgramExit{3, true};
    }

    [[noreturn]] void bad_script(const std::string& what, long at) {
        std::string message =
            program_ + ": key script: " + what + " at byte " + std::to_string(at) + "\n";
        write_all(STDERR_FILENO, message);
        throw ProgramExit{2};
    }

    std::string read_key_name(long at) {
        std::string name;
        for (;;) {
            int c = next_byte();
            if (c == '>') return name;
            if (c < 0 || c == '\n' || c == '\r' || name.size() >= longest_token) {
                if (c > 0 && c != '\n' && c != '\r') name += static_cast<char>(c);
                bad_script("unknown key name \"<" + name + "\"", at);
            }
            name += static_cast<char>(c);
        }
    }

    // A key name of the table, or "lt" for a typed "<".
    std::string key_for(const std::string& name, long at) {
        if (name == "lt") return "<";
        if (const auto key = find_key(name)) return key->text();
        bad_script("unknown key name \"<" + name + ">\"", at);
    }

    // A character above 127 in the script is UTF-8 for a code page 437 character.
    std::uint8_t typed_utf8(int lead, long at) {
        // C0 and C1 would only start overlong forms of ASCII; F8 to FF start nothing.
        int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        if (extra < 0) bad_script("a byte that is not UTF-8", at);
        char32_t u = static_cast<char32_t>(lead & (0x3F >> extra));
        for (int i = 0; i < extra; ++i) {
            int c = next_byte();
            if (c < 0x80 || c > 0xBF) bad_script("a byte that is not UTF-8", at);
            u = (u << 6) | static_cast<char32_t>(c & 0x3F);
        }
        int ch = unicode_to_cp437(u);
        if (ch < 0) bad_script("a character without a code page 437 form", at);
        return static_cast<std::uint8_t>(ch);
    }

    // The next free <stem>-NNNN.png beside the transcript.
    std::string write_image(const Screen& screen) {
        const std::string& png = encoder_.encode(screen);
        for (int n = images_.next();; ++n) {
            if (write_new_file(images_.path(n, "png"), png)) {
                images_.taken(n);
                return images_.name(n, "png");
            }
        }
    }
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const Settings& settings, std::string program) {
    return std::make_unique<Headless>(settings, std::move(program));
}

}  // namespace pc
