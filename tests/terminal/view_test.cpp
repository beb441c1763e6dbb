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

// A picture from rows of text: '.' colour 0, digits and letters a-f the colours 1-15.
std::vector<std::uint8_t> colours_of(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> out;
    for (const std::string& row : rows)
        for (char c : row)
            out.push_back(static_cast<std::uint8_t>(c == '.'   ? 0
                                                    : c <= '9' ? c - '0'
                                                               : c - 'a' + 10));
    return out;
}

// One pixel a dot: a cell is 2 x 4 pixels. Each case is one cell, alone or beside others.
TEST(BrailleCells, GroundColourAndDotsOfTheOtherColours) {
    struct Case {
        const char* what;
        std::vector<std::string> picture;  // 2 pixels wide
        BrailleCell cell;
    };
    const std::vector<Case> cases = {
        {"one colour is a blank in it", {"22", "22", "22", "22"}, {0, 7, 2}},
        {"a point on a band", {"22", "22", "2.", "22"}, {0x20, 0, 2}},
        {"a point on the background", {"..", ".4", "..", ".."}, {0x10, 4, 0}},
        {"half and half: the background",
         {"11", "11", "..", ".."},
         {0x01 | 0x08 | 0x02 | 0x10, 1, 0}},
        {"two colours of dots: the more frequent",
         {"33", "3.", "5.", ".."},
         {0x01 | 0x08 | 0x02 | 0x04, 3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(braille_cells(colours_of(c.picture), 2, 4, 1, 1, 0)[0], c.cell) << c.what;
}

// A point or a line over a grid has its own colour, although the grid has more pixels in its
// cell; a band fills its cells with its colour.
TEST(BrailleCells, FiguresStandOutFromAGrid) {
    std::vector<std::string> picture = {
        "7777777777777777777777777777777777",  // a grid line of 34 pixels
        "..................................",
        "4.................................",  // a point in the first cell
        "..................................",
        "2222222222222222222222222222222222",  // a band from here on
        "2222222222222222222222222222222222", "2222222222222222222222222222222222",
        "2222222222222222222222222222222222",
    };
    std::vector<BrailleCell> cells = braille_cells(colours_of(picture), 34, 8, 17, 2, 0);
    EXPECT_EQ(cells[0], (BrailleCell{0x01 | 0x08 | 0x04, 4, 0}));
    EXPECT_EQ(cells[1], (BrailleCell{0x01 | 0x08, 7, 0}));
    EXPECT_EQ(cells[17], (BrailleCell{0, 7, 2}));
}

// Two-colour screens: cells whose lit pixels are all grid show them dimmer, in dots or, when
// mostly lit, as their background; a cell with a marker or a sloping line keeps the lit colour.
TEST(BrailleCells, TwoColourGridDimmerThanTheFigure) {
    std::vector<std::string> picture = {
        "ffffffffffffffffffffffffffffffff",  // grid rows, 32 pixels long
        "ffffffffffffffffffffffffffffffff", "ffffffffffffffffffffffffffffffff",
        "f...............................",  // a marker under them in the first cell
        "................................",
        "..f.............................",  // a sloping line in the second
        "...f............................", "....f...........................",
    };
    std::vector<std::uint8_t> colours = colours_of(picture);
    std::vector<BrailleCell> cells = braille_cells(colours, 32, 8, 16, 2, 0);
    dim_grid(cells, colours, 32, 8, 16, 2, 0);
    EXPECT_EQ(cells[0], (BrailleCell{0x80, 0, 15}));  // mostly lit: a dark dot on white
    EXPECT_EQ(cells[2], (BrailleCell{0x40 | 0x80, 0, grid_colour}));
    EXPECT_EQ(cells[17].fg, 15);
    EXPECT_EQ(cells[18].fg, 15);
    EXPECT_EQ(cells[20], (BrailleCell{0, 7, 0}));
}

// On an enlarged screen a word keeps its letters together from the scaled cell of its first
// character; characters placed one by one keep their own scaled cells; a dashed line runs on.
TEST(View, WordsKeptTogetherCharactersInTheirPlaces) {
    Screen s;
    s.set_mode(Mode::cga640);
    s.pset(639, 199, 1);  // a picture, not text alone
    s.locate(5, 10);
    s.print("NO REPORT");
    for (int col = 30; col <= 32; ++col) {
        s.locate(2, col);
        s.print("A");
    }
    s.locate(12, 40);
    s.print("---");
    s.locate(12, 43);
    s.print("--");
    View v = hybrid_view(s, true, 2);
    auto text = [&](int row, int col, int n) {
        std::u32string out;
        for (int c = col; c < col + n; ++c) out += v.at(row, c).ch;
        return out;
    };
    EXPECT_EQ(text(9, 19, 18), U"NO    REPORT      ");  // row 5 at row 9: its middle row is 9
    EXPECT_EQ(text(3, 59, 6), U"A A A ");
    EXPECT_EQ(text(23, 79, 10), U"--------- ");
    EXPECT_EQ(v.at(9, 19).fg, 15);

    // 40-column graphics take two columns a character: a word is still together.
    s.set_mode(Mode::cga320);
    s.pset(0, 199, 3);
    s.locate(1, 2);
    s.print("THICKNESS");
    v = hybrid_view(s, true, 1);
    EXPECT_EQ(text(1, 1, 12), U"  THICKNESS ");
}

}  // namespace
}  // namespace pc::term
