// The gauge file reader on its own: the header, the groups and their sizes, the readings, and
// the files that are problems of their own.
#include "gauge_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "tvx/quality_db.h"

namespace {

using gaugeimp::GaugeReadings;

// Lines of a text (CR LF or LF ends).
GaugeReadings read_text(const std::string& text) {
    // `at` lives outside the lambda and is captured by reference, so each call carries on where
    // the previous one stopped. An empty text yields no line at all, and a text ending in a
    // newline yields no extra blank line after it.
    std::size_t at = 0;
    return gaugeimp::read_gauge_lines([&]() -> std::optional<std::string> {
        if (at >= text.size()) return std::nullopt;
        std::size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; `at` then becomes size + 1,
        // which is why the end test above is `>=` and not `==`.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        return line;
    });
}

// Lines 1 to 11 with `line10` as line 10, then `body`.
std::string with_header(const std::string& line10, const std::string& body) {
    std::string out;
    for (int n = 1; n <= 9; ++n) out += "H\r\n";
    return out + line10 + "\r\nCODE\r\n" + body;
}

TEST(GaugeFile, GroupsAreALineAndTheLinesBeginning10) {
    // Three groups of 3; the third, ended by the end of the file, is taken with size 3.
    std::string body;
    for (const char* code : {"01", "10", "10", "01", "10", "10", "01", "10", "10"})
        body += std::string(code) + "  0001      1.5\r\n";
    const GaugeReadings r = read_text(with_header("NUMBER OF READINGS         9", body));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.groups, 3);
    EXPECT_EQ(r.measured_size, 3);
    EXPECT_EQ(r.values, std::vector<float>(9, 1.5f));
}

TEST(GaugeFile, ReadingsFromColumn13) {
    const struct {
        std::string line;
        float value;
    } cases[] = {
        {"01  0001   " + std::string("   12.345"), 12.345f},  // blanks before it
        {"01  0001", 0.0f},                                   // shorter than 13 characters
        {"01  0001    -2.5E1", -25.0f},
        {"01  0001    ABC", 0.0f},  // no number
        {"01  0001    nan", 0.0f},
        {"01  0001    inf", 0.0f},
        {"01  0001    1.5 MM", 1.5f},
        {"01  0001    1e-60", 0.0f},  // below single precision: 0
    };
    for (const auto& c : cases) {
        // Text that is no number, "nan" and "inf" included, must come back as a value of 0 and not
        // as nullopt, which is kept for readings out of range.
        const std::optional<float> v = gaugeimp::reading_value(c.line);
        ASSERT_TRUE(v.has_value()) << c.line;
        EXPECT_EQ(*v, c.value) << c.line;
    }
    // 1e999 is too large even for double precision, while -1E39 fits a double but not a float
    // (limit about 3.4e38). The pair shows that the range that counts is that of single precision,
    // on both signs.
    EXPECT_FALSE(gaugeimp::reading_value("01  0001    1e999").has_value());
    EXPECT_FALSE(gaugeimp::reading_value("01  0001    -1E39").has_value());
}

TEST(GaugeFile, ProblemsAndTheirStatus) {
    using gaugeimp_test::gauge_file;
    // Builds groups that differ only in length, each reading "2.0": sizes 5, 4, 5 give 14 readings
    // in three groups.
    auto groups = [](std::vector<int> sizes) {
        std::vector<std::vector<std::string>> g;
        for (int s : sizes) g.emplace_back(static_cast<std::size_t>(s), "2.0");
        return g;
    };
    const struct {
        const char* what;
        std::string text;
        int status;
        int groups;
    } cases[] = {
        {"sizes 5 then 4 before the last", gauge_file(groups({5, 4, 5})), 4, 2},
        {"a group of 7 before another", gauge_file(groups({7, 3})), 3, 1},
        {"a group of 1 before another", gauge_file(groups({1, 1, 1})), 3, 1},
        {"a single group is never measured", gauge_file(groups({5})), 3, 1},
        {"a last group of 10 lines", gauge_file(groups({5, 10})), 3, 2},
        {"a group of 10 000 lines", gauge_file(groups({10000})), 3, 1},
        {"more than 250 readings", gauge_file(groups(std::vector<int>(51, 5))), 3, 51},
        {"250 readings", gauge_file(groups(std::vector<int>(50, 5))), 0, 50},
        {"ends before line 12", with_header("NUMBER OF READINGS         5", ""), 5, 0},
        {"ends before line 10", "H\r\nH\r\n", 5, 0},
        {"empty", "", 5, 0},
        {"line 10 shorter than 28", with_header("NUMBER OF READINGS", "01  1  2\r\n"), 0, 0},
        {"line 10 counts 0", gauge_file(groups({5, 5}), 0), 0, 0},
        {"line 10 no number", with_header(std::string(27, ' ') + "X", "01\r\n10\r\n01\r\n"), 0, 0},
        {"a reading beyond single precision",
         gauge_file({{"1.0", "1.0"}, {"1.0", "1e999"}, {"1.0", "1.0"}}), 5, 2},
    };
    for (const auto& c : cases) {
        const GaugeReadings r = read_text(c.text);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.groups, c.groups) << c.what;
        for (float v : r.values) EXPECT_TRUE(std::isfinite(v)) << c.what;
    }
}

TEST(GaugeFile, AShortLastGroupHasItsMissingReadingsNotSet) {
    // Seven readings in groups of 3, 3 and 1. The size 3 also holds for the last group, so
    // `values` has 3 x 3 = 9 places and the last two carry the not-set mark. The size is asserted
    // first because the lines below index up to 8.
    const GaugeReadings r =
        read_text(gaugeimp_test::gauge_file({{"1", "2", "3"}, {"4", "5", "6"}, {"7"}}));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.groups, 3);
    ASSERT_EQ(r.values.size(), 9u);
    EXPECT_EQ(r.values[6], 7.0f);
    EXPECT_TRUE(tvx::is_not_set(r.values[7]));
    EXPECT_TRUE(tvx::is_not_set(r.values[8]));
}

TEST(GaugeFile, LongLinesAndBinaryBytesAreRead) {
    const std::string garbage = gaugeimp_test::garbage(12345, 20000);
    const std::string wide(100000, '7');
    // The second body holds a number of 100,000 digits, far beyond any float, followed by lines
    // too short to hold a reading.
    for (const std::string& body : {garbage, "01  0001    " + wide + "\r\n10\r\n01\r\n"}) {
        const GaugeReadings r = read_text(with_header("NUMBER OF READINGS         9", body));
        // Which status comes out is left open; the reader only has to finish with 0 or a problem
        // status, and must not let an infinity or NaN into `values`.
        EXPECT_TRUE(r.status == 0 || r.status >= 3);
        for (float v : r.values) EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
