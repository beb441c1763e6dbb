// The 16 PC colours on a terminal, and the terminal's abilities as the environment tells them.
#pragma once

#include <array>
#include <string>

namespace pc::term {

// direct: 24-bit colour (COLORTERM truecolor or 24bit), the PC's exact RGB values.
enum class ColourLevel { ansi16, indexed256, direct };

// What the environment says about the terminal (TERM, COLORTERM, the locale, TMUX).
struct TerminalKind {
    bool usable = false;  // false for TERM unset, empty or "dumb"
    ColourLevel colours = ColourLevel::ansi16;
    bool utf8 = false;
    bool tmux = false;
    bool linux_console = false;  // sets its cursor shape its own way
};

// `get` reads one environment variable ("" when unset); passed in so tests need no environment.
template <typename Getenv>
TerminalKind terminal_kind(Getenv get);

// PC colour numbers are IRGB, ANSI's IBGR.
constexpr int ansi_colour(int pc) {
    return (pc & 0b1010) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

// 256-colour palette indices that show the PC colours whatever the terminal's theme.
inline constexpr std::array<int, 16> indexed_colours = {16,  19, 34, 37, 124, 127, 130, 248,
                                                        240, 63, 83, 87, 203, 207, 227, 231};

// The SGR sequence that sets foreground `fg` and background `bg` (both 0-15). SGR 40-47 give
// 16-colour terminals 8 backgrounds: there a bright background shows as its dark colour, as on
// the PC's text screen (whose views hold the dark colour already), or as a grey where that
// colour is the foreground.
std::string sgr(int fg, int bg, ColourLevel level);

bool locale_is_utf8(const std::string& lc_all, const std::string& lc_ctype,
                    const std::string& lang);

template <typename Getenv>
TerminalKind terminal_kind(Getenv get) {
    TerminalKind kind;
    std::string term = get("TERM");
    kind.usable = !term.empty() && term != "dumb";
    bool many = term.ends_with("-256color") || term == "xterm-kitty" || !get("COLORTERM").empty();
    std::string colorterm = get("COLORTERM");
    if (colorterm == "truecolor" || colorterm == "24bit")
        kind.colours = ColourLevel::direct;
    else
        kind.colours = many ? ColourLevel::indexed256 : ColourLevel::ansi16;
    kind.utf8 = locale_is_utf8(get("LC_ALL"), get("LC_CTYPE"), get("LANG"));
    kind.tmux = !get("TMUX").empty();
    kind.linux_console = term.starts_with("linux");
    return kind;
}

}  // namespace pc::term
