// Host settings: every TALVEX_* variable is read and checked here, once, at start.
#include "pc/settings.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "pc/faults.h"

namespace pc {
namespace {

// An unset variable and an empty one both give an empty string, so setting a variable to nothing
// selects its default. The copy keeps the result independent of later changes to the environment.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string{} : std::string(value);
}

[[noreturn]] void bad(const std::string& name, const std::string& value, const std::string& why) {
    throw std::invalid_argument(name + "=\"" + value + "\": " + why);
}

// With no setting, the choice depends on whether standard output is a terminal, so redirected
// output runs headless. The names are matched exactly, including case.
DisplayKind display_kind() {
    std::string value = env("TALVEX_DISPLAY");
    if (value.empty()) return isatty(STDOUT_FILENO) ? DisplayKind::terminal : DisplayKind::headless;
    if (value == "headless") return DisplayKind::headless;
    if (value == "terminal") return DisplayKind::terminal;
    if (value == "window") return DisplayKind::window;
    bad("TALVEX_DISPLAY", value, "expected terminal, window or headless");
}

// A given value is passed on unchanged, except that a lone "|" is refused. Otherwise the directory
// is built from XDG_DATA_HOME, then from HOME, then from the current directory: HOME=/h gives
// /h/.local/share/talvex/printer.
std::string printer_target() {
    std::string value = env("TALVEX_PRINTER");
    if (value == "|") bad("TALVEX_PRINTER", value, "a command must follow \"|\"");
    if (!value.empty()) return value;
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = env("HOME");
        data = (home.empty() ? std::string(".") : home) + "/.local/share";
    }
    return data + "/talvex/printer";
}

PngColours print_colours() {
    const std::string value = env("TALVEX_PRINT_COLOURS");
    if (value.empty() || value == "paper") return PngColours::paper;
    if (value == "screen") return PngColours::screen;
    bad("TALVEX_PRINT_COLOURS", value, "expected paper or screen");
}

// Empty pieces are dropped, so "/a::/b:" gives /a and /b. An empty PATH element, which a shell
// reads as the current directory, is therefore not searched.
std::vector<std::string> split_path(const std::string& text) {
    std::vector<std::string> dirs;
    std::size_t start = 0;
    // Start may equal the size after a trailing colon; find then returns npos, the empty piece is
    // dropped and the next start ends the loop.
    while (start <= text.size()) {
        auto colon = text.find(':', start);
        if (colon == std::string::npos) colon = text.size();
        if (colon > start) dirs.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    return dirs;
}

// TALVEX_PATH replaces the whole search list. Without it, the program's own directory comes before
// those of PATH, so programs beside it are found first.
std::vector<std::string> program_path(const std::string& program_dir) {
    std::string value = env("TALVEX_PATH");
    if (!value.empty()) {
        auto dirs = split_path(value);
        // A value made of colons alone is not empty but yields no directory, so it is refused here
        // rather than leaving nothing to search.
        if (dirs.empty()) bad("TALVEX_PATH", value, "no directory given");
        return dirs;
    }
    std::vector<std::string> dirs;
    if (!program_dir.empty()) dirs.push_back(program_dir);
    for (auto& dir : split_path(env("PATH"))) dirs.push_back(dir);
    return dirs;
}

// Two digits at `pos` within [lo, hi].
bool field_ok(std::string_view s, std::size_t pos, std::size_t len, int lo, int hi) {
    // Reads len digits, four for the year. The caller must ensure that pos + len does not pass the
    // end of the text.
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        // isdigit is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    return v >= lo && v <= hi;
}

// The days of month `mm` of year `yyyy` (Gregorian leap years).
int days_in_month(int month, int year) {
    // The month must already be within 1 to 12, as it indexes this table. By the rule below 2000
    // is a leap year and 1900 is not.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<std::string> fixed_clock() {
    std::string value = env("TALVEX_CLOCK");
    if (value.empty()) return std::nullopt;
    // The length test must stay first: the && chain stops there for a short text, before any fixed
    // position is read.
    bool ok = value.size() == 19 && value[2] == '-' && value[5] == '-' && value[10] == ' ' &&
              value[13] == ':' && value[16] == ':' && field_ok(value, 0, 2, 1, 12) &&
              field_ok(value, 3, 2, 1, 31) && field_ok(value, 6, 4, 0, 9999) &&
              field_ok(value, 11, 2, 0, 23) && field_ok(value, 14, 2, 0, 59) &&
              field_ok(value, 17, 2, 0, 59);
    if (ok) {
        // The fields are known to be digits by now, so stoi cannot throw. This second step refuses
        // 02-30-2024, whose day passes the 1 to 31 test but exceeds the 29 days of that month.
        int month = std::stoi(value.substr(0, 2)), day = std::stoi(value.substr(3, 2));
        ok = day <= days_in_month(month, std::stoi(value.substr(6, 4)));
    }
    if (!ok) bad("TALVEX_CLOCK", value, "expected mm-dd-yyyy hh:mm:ss");
    return value;
}

// Index 0 is drive A and index 25 is drive Z. An empty entry means that no directory was set; the
// paths are not checked here.
std::array<std::string, 26> drives() {
    std::array<std::string, 26> dirs;
    for (int i = 0; i < 26; ++i) {
        std::string name = "TALVEX_DRIVE_";
        name += static_cast<char>('A' + i);
        dirs[static_cast<std::size_t>(i)] = env(name.c_str());
    }
    return dirs;
}

// Parsing serves as a check at start; its result is not kept, and the text itself is passed on.
std::string faults() {
    std::string value = env("TALVEX_FAULTS");
    Faults::parse(value);  // throws a message naming TALVEX_FAULTS
    return value;
}

std::uint8_t locks() {
    std::string value = env("TALVEX_LOCKS");
    if (value.empty()) return 0;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The end test refuses trailing text such as 12x, and the limit is applied before the
    // narrowing cast, so 256 is an error instead of becoming 0.
    if (ec != std::errc{} || end != value.data() + value.size() || v > 255)
        bad("TALVEX_LOCKS", value, "expected a number from 0 to 255");
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// Whole seconds or a decimal fraction of them ("2", "0.5"), at most an hour.
double lock_wait_from_environment() {
    const std::string value = env("TALVEX_LOCK_WAIT");
    if (value.empty()) return 5;
    double seconds = -1;
    // from_chars would also accept exponents, "inf" and "nan", and a NaN would pass both range
    // comparisons below. Allowing digits and points alone rules these out; 1.2.3 fails because
    // parsing stops before the second point.
    const bool digits_only = value.find_first_not_of("0123456789.") == std::string::npos;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (!digits_only || ec != std::errc{} || end != value.data() + value.size() || seconds < 0 ||
        seconds > 3600)
        bad("TALVEX_LOCK_WAIT", value, "expected seconds from 0 to 3600");
    return seconds;
}

// The first bad variable throws std::invalid_argument, so the caller gets either complete settings
// or none. The values taken straight from env are passed on unchecked.
Settings settings_from_environment(const std::string& program_dir) {
    Settings s;
    s.display = display_kind();
    s.screen_file = env("TALVEX_SCREEN");
    s.printer = printer_target();
    s.print_colours = print_colours();
    s.path = program_path(program_dir);
    s.clock = fixed_clock();
    s.drives = drives();
    s.faults = faults();
    s.lock_wait_s = lock_wait_from_environment();
    s.handoff = env("TALVEX_HANDOFF");
    s.locks = locks();
    s.jobs = env("TALVEX_JOBS");
    s.failure = env("TALVEX_FAILURE");
    return s;
}

}  // namespace pc
