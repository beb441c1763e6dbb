// The text screen: positioning, writing, wrapping without scrolling, colours and cells.
#include <gtest/gtest.h>

#include <string>

#include "pc/screen.h"

namespace {

// The characters of one row, columns `from` to `to`.
std::string row_text(const pc::Screen& s, int row, int from = 1, int to = 80) {
    std::string out;
    for (int col = from; col <= to; ++col) out += static_cast<char>(s.cell(row, col).ch);
    return out;
}

TEST(TextScreen, PrintWritesAtTheCursorInTheCurrentColours) {
    pc::Screen s;
    s.locate(3, 10);
    s.color(14, 1);
    s.print("AB");
    EXPECT_EQ(row_text(s, 3, 9, 12), " AB ");
    EXPECT_EQ(s.cell(3, 10), (pc::Cell{'A', 14, 1}));
    EXPECT_EQ(s.row(), 3);
    EXPECT_EQ(s.col(), 12);
    s.print("C", pc::LineEnd::newline);
    EXPECT_EQ(s.row(), 4);
    EXPECT_EQ(s.col(), 1);
}

TEST(TextScreen, BackgroundAboveSevenShowsAsEightLess) {
    pc::Screen s;
    s.color(7, 12);
    s.print("x");
    EXPECT_EQ(s.cell(1, 1).bg, 4);
    EXPECT_EQ(s.background(), 12);  // the program's own setting is kept
}

TEST(TextScreen, WritingPastTheLastColumnWrapsToTheNextRow) {
    pc::Screen s;
    s.locate(5, 79);
    s.print("wxyz");
    EXPECT_EQ(row_text(s, 5, 79, 80), "wx");
    EXPECT_EQ(row_text(s, 6, 1, 3), "yz ");
    EXPECT_EQ(s.col(), 3);
    // A full-width line with its line end goes on at the very next row, with no gap.
    s.locate(10, 1);
    s.print(std::string(80, '='), pc::LineEnd::newline);
    s.print("next");
    EXPECT_EQ(row_text(s, 11, 1, 4), "next");
    // A line end after an empty text still moves down.
    s.locate(12, 5);
    s.print("", pc::LineEnd::newline);
    EXPECT_EQ(s.row(), 13);
}

TEST(TextScreen, TheLastRowNeverScrolls) {
    pc::Screen s;
    s.print("top");
    s.locate(25, 1);
    s.print("bottom", pc::LineEnd::newline);
    EXPECT_EQ(row_text(s, 1, 1, 3), "top");
    EXPECT_EQ(row_text(s, 25, 1, 6), "bottom");
    EXPECT_EQ(s.row(), 25);
    EXPECT_EQ(s.col(), 1);
    // Filling the last column of row 25 leaves the rows above untouched too.
    s.locate(25, 80);
    s.print("!");
    EXPECT_EQ(s.cell(25, 80).ch, '!');
    EXPECT_EQ(row_text(s, 1, 1, 3), "top");
    EXPECT_EQ(s.row(), 25);
}

TEST(TextScreen, FortyColumnModeWrapsAtColumnForty) {
    pc::Screen s;
    s.set_mode(pc::Mode::text40);
    EXPECT_EQ(s.info().columns, 40);
    s.locate(1, 40);
    s.print("ab");
    EXPECT_EQ(s.cell(1, 40).ch, 'a');
    EXPECT_EQ(s.cell(2, 1).ch, 'b');
    EXPECT_EQ(s.cells().size(), 40u * 25u);
}

TEST(TextScreen, ClsFillsWithTheCurrentColoursAndHomesTheCursor) {
    pc::Screen s;
    s.print("junk");
    s.color(15, 1);
    s.locate(10, 10);
    s.cls();
    EXPECT_EQ(s.cell(1, 1), (pc::Cell{' ', 15, 1}));
    EXPECT_EQ(s.cell(25, 80), (pc::Cell{' ', 15, 1}));
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 1);
}

TEST(TextScreen, LocateOutsideTheScreenIsHeldAtItsEdge) {
    pc::Screen s;
    s.locate(0, 200);
    EXPECT_EQ(s.row(), 1);
    EXPECT_EQ(s.col(), 80);
    s.locate(99, -5);
    EXPECT_EQ(s.row(), 25);
    EXPECT_EQ(s.col(), 1);
    EXPECT_EQ(s.cell(0, 0), pc::Cell{});  // reading outside gives a blank cell
}

TEST(TextScreen, CursorBorderAndGenerationFollowEveryChange) {
    pc::Screen s;
    auto g = s.generation();
    s.show_cursor(false);
    s.set_cursor_shape(0, 7);
    s.set_border(9);
    EXPECT_FALSE(s.cursor_visible());
    EXPECT_EQ(s.cursor_shape(), (std::pair{0, 7}));
    EXPECT_EQ(s.border(), 9);
    EXPECT_GT(s.generation(), g);
    g = s.generation();
    s.print("a");
    EXPECT_GT(s.generation(), g);
}

TEST(TextScreen, EveryByteIsAGlyph) {
    pc::Screen s;
    s.print(std::string("\x1a\x0d\x00\xc9", 4));
    EXPECT_EQ(s.cell(1, 1).ch, 26);
    EXPECT_EQ(s.cell(1, 2).ch, 13);
    EXPECT_EQ(s.cell(1, 3).ch, 0);
    EXPECT_EQ(s.cell(1, 4).ch, 0xC9);
    EXPECT_EQ(s.row(), 1);
}

}  // namespace
