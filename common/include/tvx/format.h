// Output templates and the printed number forms. Pure functions that return text; the screen,
// the printer and files write it. Numbers are single precision: rounding works on the decimal
// digits of the float value, half away from zero.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace tvx {

using TemplateValue = std::variant<double, std::string>;

// Fills a template ("##     \      \", "SAMPLE ###", "!##", "#.##^^^^", "& TO &") with values in
// the order of its directives.
std::string format_template(std::string_view tmpl, std::initializer_list<TemplateValue> values);

// Plain printed form: sign place (blank or "-"), digits, one trailing blank (" 25 ", ".5" as
// " .5 ", 12345678 as " 1.234568E+07 ").
std::string printed(float value);
// Number-to-text form: the printed form without its trailing blank (" 25", "-3").
std::string number_text(float value);

// Numeric value of an entry text: leading blanks skipped, optional sign, digits, decimal point,
// exponent (E or D); a text that does not begin with a number is 0.
double entry_value(std::string_view text);
// Nearest whole number, halves to the even neighbour.
long round_half_even(double value);

// The text without leading and trailing blanks.
std::string trimmed(const std::string& text);

}  // namespace tvx
