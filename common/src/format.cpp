// Output templates and printed number forms.
//
// Every number is first turned into its decimal digits: the shortest digit string that reads
// back as the same single-precision value (so 2.675 is "2675" with the point after one digit,
// not the binary neighbour 2.67499995). Rounding then works on those digits, half away from
// zero, and the directives lay the rounded digits out.
#include "tvx/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tvx {
namespace {

// value = 0.d1 d2 d3 ... * 10^point; no leading zero digit; empty digits = zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
    bool zero() const { return digits.empty(); }
};

void strip_trailing_zeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
}

Decimal decimal_of(float value) {
    Decimal d;
    if (value == 0.0f || !std::isfinite(value)) return d;
    d.negative = value < 0.0f;
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string text(buf, res.ptr);  // "d.ddde+XX" or "de+XX"
    std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    strip_trailing_zeros(d);
    return d;
}

// Keeps `keep` digits (counted from the first digit), rounding half away from zero.
Decimal round_digits(Decimal d, int keep) {
    if (d.zero()) return d;
    if (keep < 0) return Decimal{};
    if (static_cast<int>(d.digits.size()) <= keep) return d;
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    strip_trailing_zeros(d);
    if (d.zero()) d.negative = false;
    return d;
}

// Rounds to `decimals` places after the point.
Decimal round_places(const Decimal& d, int decimals) {
    return round_digits(d, d.point + decimals);
}

char digit_at(const Decimal& d, int index) {  // index 0 = first digit
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

// Whole part digits ("" for zero) and `decimals` fraction digits of a rounded decimal.
std::string whole_digits(const Decimal& d) {
    std::string out;
    for (int i = 0; i < d.point; ++i) out += digit_at(d, i);
    return out;
}
std::string fraction_digits(const Decimal& d, int decimals) {
    std::string out;
    for (int i = 0; i < decimals; ++i) out += digit_at(d, d.point + i);
    return out;
}

std::string exponent_text(int exponent) {
    std::string digits = std::to_string(std::abs(exponent));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return std::string("E") + (exponent < 0 ? "-" : "+") + digits;
}

std::string non_finite_text(float value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// ---- template fields ----

struct NumberField {
    int lead = 0;  // "#" before the point (the sign takes one of them)
    bool point = false;
    int decimals = 0;
    bool exponent = false;
    int width() const { return lead + (point ? 1 + decimals : 0) + (exponent ? 4 : 0); }
};

std::string fit(const std::string& text, int width) {
    if (static_cast<int>(text.size()) > width) return "%" + text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string fixed_field(float value, const NumberField& f) {
    if (!std::isfinite(value)) return "%" + non_finite_text(value);
    Decimal d = round_places(decimal_of(value), f.point ? f.decimals : 0);
    std::string sign = d.negative ? "-" : "";
    std::string whole = whole_digits(d);
    // A zero whole part shows as "0" only where a digit position is left for it.
    int room = f.lead - static_cast<int>(sign.size());
    if (whole.empty() && (!f.point || room > 0)) whole = "0";
    std::string text = sign + whole;
    if (f.point) text += "." + fraction_digits(d, f.decimals);
    return fit(text, f.width());
}

std::string exponent_field(float value, const NumberField& f) {
    if (!std::isfinite(value)) return "%" + non_finite_text(value);
    int lead_digits = f.lead > 0 ? f.lead - 1 : 0;  // the first "#" holds the sign
    int significant = lead_digits + f.decimals;
    Decimal d = decimal_of(value);
    int exponent = 0;
    if (!d.zero()) {
        d = round_digits(d, significant > 0 ? significant : 1);
        exponent = d.point - lead_digits;
    }
    std::string text = f.lead > 0 ? (d.negative ? "-" : " ") : (d.negative ? "-" : "");
    for (int i = 0; i < lead_digits; ++i) text += digit_at(d, i);
    if (f.point) text += ".";
    for (int i = 0; i < f.decimals; ++i) text += digit_at(d, lead_digits + i);
    text += exponent_text(exponent);
    return fit(text, f.width());
}

// Reads a number field at `pos` ("##", "##.##", ".##", "#.##^^^^"); returns false when the
// characters there do not start one.
bool parse_number_field(std::string_view t, std::size_t& pos, NumberField& f) {
    std::size_t i = pos;
    while (i < t.size() && t[i] == '#') ++i;
    f.lead = static_cast<int>(i - pos);
    if (i < t.size() && t[i] == '.' && (f.lead > 0 || (i + 1 < t.size() && t[i + 1] == '#'))) {
        f.point = true;
        ++i;
        std::size_t start = i;
        while (i < t.size() && t[i] == '#') ++i;
        f.decimals = static_cast<int>(i - start);
    }
    if (f.lead == 0 && !f.point) return false;
    if (t.substr(i, 4) == "^^^^") {
        f.exponent = true;
        i += 4;
    }
    pos = i;
    return true;
}

// "\   \" at pos: returns the field width (k + 2), or 0 when it is not a text field.
std::size_t text_field_width(std::string_view t, std::size_t pos) {
    std::size_t i = pos + 1;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && t[i] == '\\') return i - pos + 1;
    return 0;
}

const std::string& text_value(const TemplateValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    throw std::invalid_argument("template text field given a number");
}
float number_value(const TemplateValue& v) {
    if (const auto* n = std::get_if<double>(&v)) return static_cast<float>(*n);
    throw std::invalid_argument("template number field given a text");
}

}  // namespace

std::string format_template(std::string_view tmpl, std::initializer_list<TemplateValue> values) {
    std::string out;
    const TemplateValue* next = values.begin();
    std::size_t pos = 0;
    while (pos < tmpl.size()) {
        char c = tmpl[pos];
        NumberField field;
        std::size_t width = c == '\\' ? text_field_width(tmpl, pos) : 0;
        std::size_t after = pos;
        bool directive = c == '&' || c == '!' || width > 0;
        if (c == '#' || c == '.') directive = parse_number_field(tmpl, after, field);
        if (!directive) {
            out += c;
            ++pos;
            continue;
        }
        if (next == values.end()) break;  // no value left: the line ends before this field
        const TemplateValue& value = *next++;
        if (c == '&') {
            out += text_value(value);
            ++pos;
        } else if (c == '!') {
            const std::string& s = text_value(value);
            out += s.empty() ? ' ' : s[0];
            ++pos;
        } else if (c == '\\') {
            std::string s = text_value(value).substr(0, width);
            s.resize(width, ' ');
            out += s;
            pos += width;
        } else {
            float v = number_value(value);
            out += field.exponent ? exponent_field(v, field) : fixed_field(v, field);
            pos = after;
        }
    }
    return out;
}

// Fixed digits while they need at most 7 places on either side of the point, else the
// exponent form with up to 7 significant digits.
std::string number_text(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? " NaN" : (value < 0 ? "-Inf" : " Inf");
    Decimal d = round_digits(decimal_of(value), 7);
    std::string sign = d.negative ? "-" : " ";
    if (d.zero()) return " 0";
    int places_after = static_cast<int>(d.digits.size()) - d.point;
    if (d.point <= 7 && places_after <= 7) {
        std::string text = whole_digits(d);
        if (places_after > 0) text += "." + fraction_digits(d, places_after);
        return sign + text;
    }
    std::string mantissa(1, d.digits[0]);
    if (d.digits.size() > 1) mantissa += "." + d.digits.substr(1);
    return sign + mantissa + exponent_text(d.point - 1);
}

std::string printed(float value) {
    return number_text(value) + " ";
}

double entry_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (i < text.size() && std::string_view("EeDd").find(text[i]) != std::string_view::npos) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::size_t start = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) &&
               j - start < 6)
            exponent += text[j++];
        if (j > start) number += exponent;
    }
    double value = std::strtod(number.c_str(), nullptr);
    // Entries are single-precision numbers: keep them inside the float range.
    const double limit = std::numeric_limits<float>::max();
    if (value > limit) return limit;
    if (value < -limit) return -limit;
    return value;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

long round_half_even(double value) {
    if (std::isnan(value)) return 0;
    constexpr double top = 9.0e18;
    if (value >= top) return static_cast<long>(top);
    if (value <= -top) return -static_cast<long>(top);
    return static_cast<long>(std::nearbyint(value));  // default rounding mode: halves to even
}

}  // namespace tvx
