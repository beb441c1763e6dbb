// Text helpers of the tool: code page 437 to and from UTF-8, trimming, number forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvxdb {

std::string to_utf8(std::string_view cp437);
// nullopt when a character has no code page 437 form (or the UTF-8 is broken).
std::optional<std::string> to_cp437(std::string_view utf8);
std::string trim_right(std::string_view text);
std::string trim(std::string_view text);
std::string upper(std::string_view text);
// Shortest decimal text that reads back to the same float.
std::string float_text(float value);
// A whole-text decimal number (blanks around allowed); nullopt otherwise.
std::optional<double> parse_number(std::string_view text);
std::optional<int> parse_whole(std::string_view text);
// A JSON string of UTF-8 text, quoted, with quotes, backslashes and control bytes escaped.
std::string json_string(const std::string& utf8);

}  // namespace tvxdb
