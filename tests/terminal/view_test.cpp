// Views of the virtual PC's screens: text cells, 40-column text, graphics screens as text or as
// braille, their colours and the cursor.
#include <gtest/gtest.h>

#include "pc/screen.h"
#include "view.h"

namespace pc::term {
namespace {

bool any_braille(const View& v) {
    for (const ViewCell& c : v.cells)
        if (c.ch >= 0x2800 && c.ch <= 0x28FF) return true;
    return false;
}

TEST(View, TextCellsColoursAndCursor) {
    Screen s;
    s.color(14, 9);  // a bright background shows as its dark colour
    s.locate(3, 5);
    s.print("A\xc9");
    View v = view_of(s, true);
    EXPECT_EQ(v.at(3, 5), (ViewCell{U'A', 14, 1}));
    EXPECT_EQ(v.at(3, 6), (ViewCell{U'╔', 14, 1}));
    EXPECT_EQ(v.at(3, 7), (ViewCell{U' ', 7, 0}));
    EXPECT_TRUE(v.cursor_visible);
    EXPECT_EQ(std::make_pair(v.cursor_row, v.cursor_col), std::make_pair(3, 7));
    EXPECT_EQ(v.cursor_shape, CursorShape::underline);
    s.set_cursor_shape(0, 7);
    EXPECT_EQ(view_of(s, true).cursor_shape, CursorShape::block);
    s.show_cursor(false);
    EXPECT_FALSE(view_of(s, true).cursor_visible);
    EXPECT_EQ(view_of(s, false).at(3, 6).ch, U'+');
}

TEST(View, FortyColumnTextKeepsRowsAndColumns) {
    Screen s;
    s.set_mode(Mode::text40);
    s.locate(2, 40);
    s.print("Z");
    s.locate(1, 1);
    s.print("AB");
    View v = view_of(s, true);
    EXPECT_EQ(v.at(1, 1).ch, U'A');
    EXPECT_EQ(v.at(1, 2).ch, U' ');
    EXPECT_EQ(v.at(1, 3).ch, U'B');
    EXPECT_EQ(v.at(2, 79).ch, U'Z');
    EXPECT_EQ(v.cursor_col, 5);  // PC column 3
}

TEST(View, GraphicsScreenWithOnlyTextIsShownAsText) {
    Screen s;
    s.set_mode(Mode::herc720);
    s.locate(5, 30);
    s.print("MENU");
    EXPECT_TRUE(holds_only_text(s));
    View v = view_of(s, true);
    EXPECT_FALSE(any_braille(v));
    EXPECT_EQ(v.at(5, 30), (ViewCell{U'M', 15, 0}));
    EXPECT_FALSE(v.cursor_visible);

    // One pixel outside the text makes it a picture; the text stays text.
    s.pset(700, 10, 1);
    EXPECT_FALSE(holds_only_text(s));
    v = view_of(s, true);
    // x 700 is pixel 7 of cell 78 (693-701): dot column 1; y 10 is dot row 3 (10-13)
    EXPECT_EQ(v.at(1, 78).ch, U'\u2880');
    EXPECT_EQ(v.at(5, 30).ch, U'M');
    EXPECT_EQ(view_of(s, false).at(1, 78).ch, U'*');
}

// A blank written as text draws no pixel, so pixels drawn into its cell afterwards (a label's
// place cleared with blanks, then a chart line through it) are a picture, as on the PC.
TEST(View, PixelsOverBlanksWrittenAsTextAreShown) {
    Screen s;
    s.set_mode(Mode::cga640);
    s.locate(5, 10);
    s.print("    ");
    s.line(72, 36, 103, 36, 1);  // across those four cells, in their dot row 2
    EXPECT_FALSE(holds_only_text(s));
    View v = view_of(s, true);
    for (int col = 10; col <= 13; ++col) EXPECT_EQ(v.at(5, col).ch, U'\u2824') << col;

    // A character that is not blank keeps the cell as text.
    s.locate(5, 11);
    s.print("A");
    EXPECT_EQ(view_of(s, true).at(5, 11).ch, U'A');
}

TEST(View, FourColourGraphicsInThePaletteColours) {
    Screen s;
    s.set_mode(Mode::cga320);
    s.set_background(1);
    s.pset(0, 0, 2);  // red of palette 0
    s.pset(1, 0, 2);
    s.pset(2, 0, 3);  // brown; fewer pixels than red in that cell
    View v = view_of(s, true);
    // 320 pixels across 80 terminal columns: 4 pixels a cell, 2 a dot column.
    EXPECT_EQ(v.at(1, 1), (ViewCell{U'\u2809', 4, 1}));
    EXPECT_EQ(v.at(1, 2).bg, 1);
    EXPECT_EQ(v.at(1, 2).ch, U' ');
}

}  // namespace
}  // namespace pc::term
