/*
 * Checks number and text conversions against tables of expected results. Output goes through
 * format_template, which fills a template's fields in order, or through printed and number_text,
 * which set their own width; typed input goes through entry_value, and round_half_even gives whole
 * numbers. Halves go away from zero in templates but to the even neighbour in round_half_even, so
 * 2.5 becomes 3 in one and 2 in the other. The tests share no state and can run in any order.
 */
#include "tvx/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TemplateCase {
    const char* tmpl;
    // The list does not own its values. The array behind it lives as long as the case because the
    // cases are brace-initialised in place; a copy of a case that outlives them would refer to
    // dead values.
    std::initializer_list<tvx::TemplateValue> values;
    const char* expected;
};

// Every directive, the programs' own templates, and the edge cases of fitting and rounding.
TEST(FormatTemplate, TableOfCases) {
    // Sign and digits share the positions before the point. In "#.##^^^^" the one position goes to
    // the sign, so 234.56 becomes .23E+03; "##.##^^^^" has a digit left and gives 2.35E+02.
    // Fitting is judged after rounding: 99.96 in "##.#" becomes 100.0, five characters for four,
    // and gets the "%".
    const TemplateCase cases[] = {
        {"##     \\              \\     \\        \\",
         {7.0, std::string("ABC"), std::string("0123456789XYZ")},
         " 7     ABC                  0123456789"},
        {"##     \\        \\     ###",
         {12.0, std::string("STUDY"), 250.0},
         "12     STUDY          250"},
        {"SAMPLE ###", {7.0}, "SAMPLE   7"},
        {"Too much data to add.  Left out #### Results.",
         {10.0},
         "Too much data to add.  Left out   10 Results."},
        {"!##", {std::string("Xyz"), 3.0}, "X 3"},
        {"System error ## occured, ", {53.0}, "System error 53 occured, "},
        {"Samples ### to ###    of ###", {1.0, 25.0, 100.0}, "Samples   1 to  25    of 100"},
        {"SAMPLES ##### TO #####", {1.0, 12345.0}, "SAMPLES     1 TO 12345"},
        {"& TO &", {std::string("A1"), std::string("B22")}, "A1 TO B22"},
        {"&",
         {std::string("a text of any length, written in full")},
         "a text of any length, written in full"},
        // exponent form: sign position, digit positions, point, decimals, E, sign, two digits
        {"#.##^^^^", {234.56}, " .23E+03"},
        {"#.##^^^^", {-234.56}, "-.23E+03"},
        {"##.##^^^^", {234.56}, " 2.35E+02"},
        {"##.##^^^^", {0.000123}, " 1.23E-04"},
        {"#.##^^^^", {0.999}, " .10E+01"},
        {"#.##^^^^", {0.0}, " .00E+00"},
        // fitting: the minus sign takes a position; too wide means "%" and the full number
        {"###", {1234.0}, "%1234"},
        {"##", {-5.0}, "-5"},
        {"##", {-15.0}, "%-15"},
        {"##.#", {99.96}, "%100.0"},
        {"###.#", {99.96}, "100.0"},
        // the point and the zero before it
        {".##", {0.25}, ".25"},
        {"#.##", {0.25}, "0.25"},
        {"#.##", {-0.25}, "-.25"},
        {".##", {-0.25}, "%-.25"},
        {"##.", {12.0}, "12."},
        // rounding: half away from zero on the decimal digits of the single-precision value
        {"#", {2.5}, "3"},
        {"##", {-2.5}, "-3"},
        {".##", {0.125}, ".13"},
        {"#.##", {2.675}, "2.68"},
        {"##", {-0.4}, " 0"},
        {"####", {0.5}, "   1"},
        // text fields
        {"\\  \\", {std::string("ABCDEFG")}, "ABCD"},
        {"[\\  \\]", {std::string("")}, "[    ]"},
        {"\\\\", {std::string("XYZ")}, "XY"},
        {"!", {std::string("Hello")}, "H"},
        {"[!]", {std::string("")}, "[ ]"},
        // literal characters: a point not followed by "#", a lone backslash
        {"END. ##", {3.0}, "END.  3"},
        {"A\\B ##", {3.0}, "A\\B  3"},
        // fewer values than directives: the line ends before the first field without one
        {"SAMPLE ### OF ###", {7.0}, "SAMPLE   7 OF "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tvx::format_template(c.tmpl, c.values), c.expected) << "template " << c.tmpl;
}

TEST(FormatTemplate, WrongValueTypeIsAProgrammingError) {
    EXPECT_THROW(tvx::format_template("###", {std::string("x")}), std::invalid_argument);
    EXPECT_THROW(tvx::format_template("&", {1.0}), std::invalid_argument);
}

TEST(FormatTemplate, NonFiniteNumbersOverflowTheField) {
    // The overflow sign does not depend on the width here: "Inf" would fit into four positions and
    // is still marked.
    EXPECT_EQ(tvx::format_template("####", {std::numeric_limits<double>::infinity()}), "%Inf");
    EXPECT_EQ(tvx::format_template("####", {std::nan("")}), "%NaN");
    EXPECT_EQ(tvx::format_template("####", {1e40}), "%Inf");  // beyond single precision
}

TEST(PrintedForm, TableOfCases) {
    // Seven significant digits are kept, and the plain form is used while seven digits can write
    // the value: .1234567 stays plain, .01234567 would need eight decimals and turns to
    // 1.234567E-02, and 1e7 has eight digits and becomes 1E+07. Negative zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {25.0f, " 25 "},
        {-3.0f, "-3 "},
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {0.5f, " .5 "},
        {-0.5f, "-.5 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.675f, " 2.675 "},
        {-1234.5f, "-1234.5 "},
        {1234567.0f, " 1234567 "},
        {9999999.0f, " 9999999 "},
        {12345678.0f, " 1.234568E+07 "},
        {1e7f, " 1E+07 "},
        {0.0001f, " .0001 "},
        {0.1234567f, " .1234567 "},
        {0.01234567f, " 1.234567E-02 "},
        {1.5e-8f, " 1.5E-08 "},
        {5E-10f, " 5E-10 "},
        {-3.4e38f, "-3.4E+38 "},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(tvx::printed(value), expected);
    // number_text gives the same form without the closing blank.
    EXPECT_EQ(tvx::number_text(25.0f), " 25");
    EXPECT_EQ(tvx::number_text(-3.0f), "-3");
    EXPECT_EQ(tvx::number_text(std::numeric_limits<float>::infinity()), " Inf");
}

TEST(EntryValue, TableOfCases) {
    // After leading blanks, the longest start that reads as a number counts; the rest is ignored,
    // and no number at all gives 0. "1E+" is 1 because an exponent without digits is left off, " 1
    // 2" stops at the second blank, and D works like E.
    const std::pair<const char*, double> cases[] = {
        {"12", 12.0},  {"   12", 12.0}, {"-3.5", -3.5},  {"+2", 2.0},   {".5", 0.5},
        {"-.5", -0.5}, {"1E2", 100.0},  {"2.5D1", 25.0}, {"1e-1", 0.1}, {"12ABC", 12.0},
        {"ABC", 0.0},  {"", 0.0},       {"1E", 1.0},     {"1E+", 1.0},  {"-", 0.0},
        {".", 0.0},    {" 1 2", 1.0},   {"Y", 0.0},      {"7.", 7.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(tvx::entry_value(text), expected) << "entry '" << text << "'";
    // Overflow is held at the largest single-precision value, not infinity, even when the exponent
    // itself has nine digits.
    EXPECT_EQ(tvx::entry_value("1E999"), std::numeric_limits<float>::max());
    EXPECT_EQ(tvx::entry_value("-1E999999999"), -std::numeric_limits<float>::max());
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, long> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {2.4, 2}, {2.6, 3}, {-2.6, -3}, {7.0, 7},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(tvx::round_half_even(value), expected);
    // NaN has no nearest whole number and comes out as 0.
    EXPECT_EQ(tvx::round_half_even(std::nan("")), 0);
    EXPECT_GT(tvx::round_half_even(1e300), 1000000000L);  // huge entries stay out of range
    EXPECT_LT(tvx::round_half_even(-1e300), -1000000000L);
}

}  // namespace
