/*
 * Cuts a headless transcript into screens at its marker lines and picks rows, cells, colours and
 * the image name out of a screen by position. Each lookup rests on a simpler one: cells takes its
 * row from row_of, which decodes what row_text finds, while colour_of indexes the undecoded line.
 * Nothing is kept between calls, so each call scans its text again.
 */
#include "support/transcript.h"

#include <sstream>

namespace support {

std::vector<std::string> screens_of(const std::string& transcript) {
    std::vector<std::string> screens;
    std::istringstream in(transcript);
    std::string line, current;
    bool inside = false;
    while (std::getline(in, line)) {
        // A new header drops a screen still waiting for its end line; one cut off at the end of
        // the transcript is not returned either.
        if (line.rfind("--- screen ", 0) == 0) {
            inside = true;
            current.clear();
        }
        if (inside) current += line + "\n";
        if (inside && line == "--- end") {
            screens.push_back(current);
            inside = false;
        }
    }
    return screens;
}

std::string screen_of(const std::string& transcript, int n) {
    const std::vector<std::string> all = screens_of(transcript);
    const long count = static_cast<long>(all.size());
    // With three screens, -1 gives index 2 and 1 gives index 0; n = 0 gives -1, which the range
    // check turns into "".
    const long index = n < 0 ? count + n : n - 1L;
    return index >= 0 && index < count ? all[static_cast<std::size_t>(index)] : std::string();
}

std::string row_text(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i)
        if (i == row && row >= 1) return line;
    return "";
}

std::u32string row_of(const std::string& screen, int row) {
    return wide(row_text(screen, row));
}

std::u32string cells(const std::string& screen, int row, int col, std::size_t length) {
    const std::u32string r = row_of(screen, row);
    // Column 0 wraps to a huge offset, which the size check below turns into an empty result.
    const auto from = static_cast<std::size_t>(col - 1);
    return from < r.size() ? r.substr(from, length) : std::u32string();
}

std::string ascii_cells(const std::string& screen, int row, int col, std::size_t length) {
    std::string out;
    for (char32_t c : cells(screen, row, col, length)) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::string colour_of(const std::string& screen, int row, int col) {
    // The 25 colour rows follow the 25 text rows and the "--- colours" line.
    const std::string line = row_text(screen, 26 + row);
    // Two digits per cell with no gap: column 3 starts at offset 4.
    const auto at = static_cast<std::size_t>(2 * (col - 1));
    return at < line.size() ? line.substr(at, 2) : std::string();
}

std::u32string wide(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // Keeps the lead byte's payload bits: E2 A3 80 starts as 2, becomes A3 hex and ends as
        // U+28C0.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        // The size check keeps a sequence cut off at the end from reading past the text.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string image_of(const std::string& screen) {
    const std::string tag = "--- image ";
    const std::size_t at = screen.find(tag);
    if (at == std::string::npos) return "";
    const std::size_t end = screen.find('\n', at);
    return screen.substr(at + tag.size(), end - at - tag.size());
}

}  // namespace support
