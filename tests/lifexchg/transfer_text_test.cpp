/*
 * Checks the conversion between text and fields on strings in memory, without running the program.
 * On the way out, dif_header and dif_element give lines that join turns into a document. On the
 * way in, DifReader must read its header before read_dif_row takes the rows one by one, while
 * ParseDelimitedLine takes lines from a ByteSource. Both fill a SourceFields table, which counts
 * fields from 1, is reused from row to row and marks a field T for text, N for number or blank for
 * unset. number_of and checked_number then turn field texts into floats.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer_text.h"

namespace lifexchg {
namespace {

std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string out;
    for (const auto& line : lines) out += line + end;
    return out;
}

// A DIF document the way the export writes it, from (state, value) pairs.
std::string dif_of(const std::vector<std::pair<std::string, float>>& rows, const std::string& end) {
    // The state comes as a string here, so that a test can write any text in its place; the
    // element order is that of the export.
    std::vector<std::string> lines = dif_header(static_cast<int>(rows.size()));
    auto add = [&](int type, float number, const std::string& text) {
        for (const auto& line : dif_element(type, number, text)) lines.push_back(line);
    };
    for (const auto& [state, value] : rows) {
        add(-1, 0, "BOT");
        add(1, 0, state);
        add(0, value, "V");
    }
    add(-1, 0, "EOD");
    return join(lines, end);
}

TEST(DifWriter, HeaderAndElementsInPrintedForm) {
    EXPECT_EQ(join(dif_header(25)),
              "TABLE\r\n0,1\r\n\"\"\r\nTUPLES\r\n0, 25 \r\n\"\"\r\nVECTORS\r\n0, 2 \r\n\"\"\r\n"
              "DATA\r\n0,0\r\n\"\"\r\n");
    EXPECT_EQ(dif_header(0)[4], "0, 0 ");
    auto bot = dif_element(-1, 0, "BOT");
    EXPECT_EQ(bot[0], "-1 , 0 ");
    EXPECT_EQ(bot[1], "BOT");
    EXPECT_EQ(dif_element(1, 0, " ")[0], " 1 , 0 ");
    EXPECT_EQ(dif_element(1, 0, " ")[1], " ");
    // A number that is not negative gets a blank where the minus sign would stand, and 0.5 loses
    // its leading zero.
    EXPECT_EQ(dif_element(0, 0.5f, "V")[0], " 0 , .5 ");
    EXPECT_EQ(dif_element(0, -1234.5f, "V")[0], " 0 ,-1234.5 ");
}

TEST(DifReader, ReadsBackWhatTheWriterWroteWithAnyLineEnd) {
    for (std::string end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string text = dif_of({{"C", 125.5f}, {"F", 0.5f}, {" ", 1e-07f}}, end);
        DifReader reader(text);
        auto header = reader.header();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->field_count, 2);
        EXPECT_EQ(header->tuple_count, 3);
        SourceFields fields;
        ASSERT_EQ(read_dif_row(reader, 2, fields), RowResult::ok);
        EXPECT_EQ(fields[1].type, 'T');
        EXPECT_EQ(fields[1].text, "C");
        EXPECT_EQ(fields[2].type, 'N');
        // Numbers come back in printed form with the blank for the sign, and number_of has to
        // accept that.
        EXPECT_EQ(fields[2].text, " 125.5");
        ASSERT_EQ(read_dif_row(reader, 2, fields), RowResult::ok);
        EXPECT_EQ(number_of(fields[2].text), 0.5f);
        ASSERT_EQ(read_dif_row(reader, 2, fields), RowResult::ok);
        EXPECT_EQ(fields[1].text, "");  // a blank state reads as an empty text
        EXPECT_FLOAT_EQ(number_of(fields[2].text), 1e-07f);
        // EOD has type -1 just as BOT has, so the two are told apart by their text. Reading one
        // row too many therefore gives no_bot and not ended.
        EXPECT_EQ(read_dif_row(reader, 2, fields), RowResult::no_bot);  // the EOD element
    }
}

TEST(DifReader, HeaderTopicsAndMissingParts) {
    // Spreadsheets put VECTORS before TUPLES and quote their texts.
    DifReader reordered(
        "TABLE\n0,1\n\"x\"\nVECTORS\n0,3\n\"\"\nTUPLES\n0,7\n\"\"\nDATA\n0,0\n\"\"\n");
    auto header = reordered.header();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->field_count, 3);
    EXPECT_EQ(header->tuple_count, 7);

    DifReader no_vectors("TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n");
    header = no_vectors.header();
    // A header without VECTORS is still valid and reports 0 fields; what makes a header fail below
    // is that DATA is not reached.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->field_count, 0);

    for (const char* bad : {"", "TABLE\n0,1\n\"\"\n", "\x01\x02\xff garbage", "\"unterminated"}) {
        DifReader reader(bad);
        EXPECT_FALSE(reader.header()) << bad;
    }
}

TEST(DifReader, RowFaults) {
    SourceFields fields;
    const std::string head = "TABLE\n0,1\n\"\"\nDATA\n0,0\n\"\"\n";

    const std::string without_bot_text = head + "1,0\n\"A\"\n0,5\nV\n";
    DifReader without_bot(without_bot_text);
    ASSERT_TRUE(without_bot.header());
    EXPECT_EQ(read_dif_row(without_bot, 2, fields), RowResult::no_bot);

    const std::string truncated_text = head + "-1,0\nBOT\n1,0\n\"A\"\n";
    DifReader truncated(truncated_text);
    ASSERT_TRUE(truncated.header());
    // BOT and one of two fields are there, so the row began properly and the text ran out inside
    // it. That is ended, as opposed to no_bot for a row that does not begin with BOT.
    EXPECT_EQ(read_dif_row(truncated, 2, fields), RowResult::ended);

    // A text holding commas, and a cell of another type, which stays unset.
    const std::string odd_text = head + "-1,0\nBOT\n1,0\n\"A,B\"\n-1,0\nNA\n";
    DifReader odd(odd_text);
    ASSERT_TRUE(odd.header());
    // Planted to show that a row clears the table first. Without that, the cell of type -1, which
    // sets nothing, would leave the old number standing as if it came from this row.
    fields[2] = {'N', "stale"};
    ASSERT_EQ(read_dif_row(odd, 2, fields), RowResult::ok);
    EXPECT_EQ(fields[1].text, "A,B");
    EXPECT_EQ(fields[2].type, ' ');
}

TEST(DifReader, RowsWiderThanTheFieldTableStayAligned) {
    std::string text = "DATA\n0,0\n\"\"\n";
    for (int row = 1; row <= 2; ++row) {
        text += "-1,0\nBOT\n";
        for (int f = 1; f <= 120; ++f) text += "0," + std::to_string(row * 1000 + f) + "\nV\n";
    }
    DifReader reader(text);
    ASSERT_TRUE(reader.header());
    SourceFields fields;
    ASSERT_EQ(read_dif_row(reader, 120, fields), RowResult::ok);
    // Field f of row r holds r * 1000 + f, so field 100 of row 1 is 1100. The 20 fields beyond the
    // table must still be read, or the next row would start at field 101 and find no BOT.
    EXPECT_EQ(fields[100].text, " 1100");
    ASSERT_EQ(read_dif_row(reader, 120, fields), RowResult::ok);
    EXPECT_EQ(fields[1].text, " 2001");
}

TEST(DifReader, WholeFieldCounts) {
    EXPECT_EQ(whole_fields(2), 2);
    EXPECT_EQ(whole_fields(2.7), 2);
    EXPECT_EQ(whole_fields(-5), 0);
    EXPECT_EQ(whole_fields(0.5), 0);
    // Counts are cut towards zero, and negative ones become 0. A huge one is held at 1000000000,
    // since converting 1e30 straight to an integer is undefined in C++.
    EXPECT_EQ(whole_fields(1e30), 1000000000L);
}

TEST(NumberOf, Forms) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {" 125.5", 125.5f}, {".5", 0.5f},
        {"-3", -3.0f},      {"+4", 4.0f},
        {"1e-07", 1e-07f},  {"1E-07", 1e-07f},
        {"2.5D2", 250.0f},  {" 12 ", 12.0f},
        {"", 0.0f},         {"abc", 0.0f},
        {".", 0.0f},        {"1e999", 0.0f},
        {"7e", 7.0f},       {"1.234568E+07", 12345680.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(number_of(c.text), c.value) << c.text;
    // number_of gives 0 for a number that is too large, while checked_number gives no value, so a
    // caller can tell 1e999 from a real 0. Text that is no number, such as abc, counts as 0 in
    // both.
    EXPECT_FALSE(checked_number("1e999"));
    EXPECT_FALSE(checked_number(std::string(100000, '9')));
    // Too small even for double precision: a number all the same, read as 0.
    for (const std::string& text :
         std::vector<std::string>{"1e-400", "-2.5E-999", "0." + std::string(500, '0') + "7",
                                  "0.001e-99999999999999999999"})
        EXPECT_EQ(checked_number(text), 0.0f) << text;
    // The exponent has more digits than an integer can hold, so its sign decides: the negative one
    // above reads as 0, this one is out of range.
    EXPECT_FALSE(checked_number("0.001e+99999999999999999999"));
    EXPECT_EQ(checked_number("abc"), 0.0f);
}

struct LineCase {
    const char* name;
    std::string bytes;
    long field_count;
    std::vector<SourceField> fields;  // the first fields expected
};

TEST(ParseDelimitedLine, Fields) {
    // The quotes decide the type, not the content: "" is an empty text, while nothing between two
    // commas is an empty number. For a quote that is not closed, the last character is dropped in
    // the place of the closing one, so "ABC gives AB.
    const LineCase cases[] = {
        {"quoted state and value", "\"C\",125.5\r\n", 2, {{'T', "C"}, {'N', "125.5"}}},
        {"comma inside quotes", "\"A,B\",1\r\n", 2, {{'T', "A,B"}, {'N', "1"}}},
        {"no line end at the end", "\"X\",7", 2, {{'T', "X"}, {'N', "7"}}},
        {"empty field", "1,,3\r\n", 3, {{'N', "1"}, {'N', ""}, {'N', "3"}}},
        {"blanks kept", " 12 ,\"\"\r\n", 2, {{'N', " 12 "}, {'T', ""}}},
        {"text starting with a comma", "\",A\",2\r\n", 2, {{'T', ",A"}, {'N', "2"}}},
        {"unterminated quote", "\"ABC", 1, {{'T', "AB"}}},
        {"NUL bytes",
         std::string("\"\0\",\0\r\n", 7),
         2,
         {{'T', std::string(1, '\0')}, {'N', std::string(1, '\0')}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteSource source(c.bytes);
        SourceFields fields;
        DelimitedLine line = ParseDelimitedLine(source, fields);
        EXPECT_EQ(line.field_count, c.field_count);
        EXPECT_FALSE(line.empty);
        // The line end belongs to the line, so after CR LF both characters must be gone.
        EXPECT_TRUE(source.at_end());
        for (std::size_t f = 0; f < c.fields.size(); ++f) {
            EXPECT_EQ(fields[f + 1].type, c.fields[f].type) << "field " << f + 1;
            EXPECT_EQ(fields[f + 1].text, c.fields[f].text) << "field " << f + 1;
        }
    }
}

TEST(ParseDelimitedLine, LineEndsAndEmptyLines) {
    for (std::string end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // Two ends in a row make one empty line. With CR LF the pair has to count as one end, or
        // an extra empty line would appear before the third.
        std::string bytes = "\"C\",1" + end + end + "\"F\",2,9" + end;
        ByteSource source(bytes);
        SourceFields fields;
        EXPECT_EQ(ParseDelimitedLine(source, fields).field_count, 2);
        DelimitedLine empty = ParseDelimitedLine(source, fields);
        EXPECT_TRUE(empty.empty);
        EXPECT_EQ(fields[1].type, ' ');  // nothing of the line before is kept
        DelimitedLine third = ParseDelimitedLine(source, fields);
        EXPECT_EQ(third.field_count, 3);
        EXPECT_EQ(fields[1].text, "F");
        EXPECT_EQ(fields[3].text, "9");
        EXPECT_TRUE(source.at_end());
    }
}

TEST(ParseDelimitedLine, LongLinesAndManyFields) {
    std::string wide;
    // Each number is followed by a comma, so the last comma opens an empty field 151. The count
    // covers the whole line although the table stops at 100.
    for (int f = 1; f <= 150; ++f) wide += std::to_string(f) + ",";
    wide += "\r\n\"next\"\r\n";
    ByteSource source(wide);
    SourceFields fields;
    EXPECT_EQ(ParseDelimitedLine(source, fields).field_count, 151);
    EXPECT_EQ(fields[100].text, "100");
    EXPECT_EQ(ParseDelimitedLine(source, fields).field_count, 1);
    EXPECT_EQ(fields[1].text, "next");

    std::string long_line = "\"" + std::string(100000, 'x') + "\",5\n";
    ByteSource long_source(long_line);
    EXPECT_EQ(ParseDelimitedLine(long_source, fields).field_count, 2);
    // Memory does not follow the field: its first characters are kept, the line stays aligned.
    EXPECT_EQ(fields[1].text, std::string(max_text - 1, 'x'));
    EXPECT_EQ(fields[1].type, 'T');
    EXPECT_EQ(fields[2].text, "5");
    std::string long_dif = "1,0\r\n\"" + std::string(100000, 'y') + "\"\r\n0,5\r\nV\r\n";
    DifReader dif(long_dif);
    EXPECT_EQ(dif.element()->text, std::string(max_text, 'y'));
    // The second element must be the 5, which shows that the reader skipped the rest of the long
    // text and its closing quote.
    EXPECT_EQ(dif.element()->number, 5.0f);
}

}  // namespace
}  // namespace lifexchg
