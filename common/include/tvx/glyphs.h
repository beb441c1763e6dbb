// The characters of the PC's character set that the screens draw with: the double-line frame
// and its joints, the single lines and their joints with a double edge, the full block and the
// fill mark of an entry field's empty cells.
#pragma once

#include <string>

namespace tvx::glyph {

inline constexpr char double_vertical = static_cast<char>(186);
inline constexpr char double_horizontal = static_cast<char>(205);
inline constexpr char top_left = static_cast<char>(201);
inline constexpr char top_right = static_cast<char>(187);
inline constexpr char bottom_left = static_cast<char>(200);
inline constexpr char bottom_right = static_cast<char>(188);
inline constexpr char tee_down = static_cast<char>(203);   // a line down from the top edge
inline constexpr char tee_up = static_cast<char>(202);     // a line up from the bottom edge
inline constexpr char tee_right = static_cast<char>(204);  // a line right from the left edge
inline constexpr char tee_left = static_cast<char>(185);   // a line left from the right edge
inline constexpr char single_horizontal = static_cast<char>(196);
inline constexpr char single_vertical = static_cast<char>(179);
inline constexpr char single_tee_down = static_cast<char>(209);  // down from a double top edge
inline constexpr char single_tee_up = static_cast<char>(207);    // up from a double bottom edge
inline constexpr char full_block = static_cast<char>(219);
inline constexpr char fill = static_cast<char>(254);

// `count` times the glyph (none for a count below 1).
inline std::string repeated(char glyph, int count) {
    return count > 0 ? std::string(static_cast<std::size_t>(count), glyph) : std::string();
}

}  // namespace tvx::glyph
