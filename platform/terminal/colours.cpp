#include "colours.h"

#include <cctype>

#include "pc/screen.h"

namespace pc::term {

namespace {

std::string rgb_text(int pc) {
    const Rgb c = pc_colours()[static_cast<std::size_t>(pc)];
    return std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

}  // namespace

std::string sgr(int fg, int bg, ColourLevel level) {
    fg &= 15;
    bg &= 15;
    if (level == ColourLevel::direct)
        return "\x1b[0;38;2;" + rgb_text(fg) + ";48;2;" + rgb_text(bg) + "m";
    if (level == ColourLevel::indexed256) {
        return "\x1b[0;38;5;" + std::to_string(indexed_colours[fg]) + ";48;5;" +
               std::to_string(indexed_colours[bg]) + "m";
    }
    int f = ansi_colour(fg);
    int fore = f < 8 ? 30 + f : 90 + f - 8;
    // A bright background whose dark colour is the foreground (a chart's dark dots on dark grey)
    // takes the other grey, so the dots stay visible.
    int back = bg > 7 && (bg & 7) == fg ? (fg == 7 ? 0 : 7) : bg & 7;
    return "\x1b[0;" + std::to_string(fore) + ";" + std::to_string(40 + ansi_colour(back)) + "m";
}

bool locale_is_utf8(const std::string& lc_all, const std::string& lc_ctype,
                    const std::string& lang) {
    // The first one set decides, as in setlocale.
    const std::string& chosen = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
    std::string lower;
    for (char c : chosen) {
        // Dropping hyphens and case lets "UTF-8" and "utf8" both match.
        if (c != '-') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find("utf8") != std::string::npos;
}

}  // namespace pc::term
