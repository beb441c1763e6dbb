// Graphics primitives, checked as small text pictures of the framebuffer ('#' set, '.' clear).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pc/fonts.h"
#include "pc/screen.h"

namespace {

// Rows of the framebuffer from (x0, y0), `w` by `h` pixels, one line each ('#' = not 0).
std::string picture(const pc::Screen& s, int x0, int y0, int w, int h) {
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) out += s.point(x, y) != 0 ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) out += std::string(r) + "\n";
    return out;
}

int pixels_set(const pc::Screen& s) {
    int n = 0;
    for (auto p : s.framebuffer()) n += p != 0;
    return n;
}

pc::Screen cga() {
    pc::Screen s;
    s.set_mode(pc::Mode::cga640);
    return s;
}

TEST(Graphics, ModesHaveTheirSizesAndGrids) {
    struct Case {
        pc::Mode mode;
        int w, h, columns, cell_w, cell_h;
        const char* name;
    };
    for (const Case& c : {Case{pc::Mode::cga640, 640, 200, 80, 8, 8, "640x200"},
                          Case{pc::Mode::cga320, 320, 200, 40, 8, 8, "320x200"},
                          Case{pc::Mode::herc720, 720, 348, 80, 9, 14, "720x348"}}) {
        pc::Screen s;
        s.set_mode(c.mode);
        EXPECT_EQ(s.framebuffer().size(), static_cast<std::size_t>(c.w * c.h)) << c.name;
        EXPECT_EQ(s.info().columns, c.columns) << c.name;
        EXPECT_EQ(s.info().cell_w, c.cell_w) << c.name;
        EXPECT_EQ(s.info().cell_h, c.cell_h) << c.name;
        EXPECT_STREQ(pc::mode_name(c.mode), c.name);
    }
}

TEST(Graphics, MarkerDrawStringOutlinesAThreeByThreeSquare) {
    pc::Screen s = cga();
    s.set_last_point(10, 10);  // the point itself is not drawn, to show the outline alone
    s.draw("BE1 D2 L2 U2 R2");
    EXPECT_EQ(picture(s, 8, 8, 5, 5), lines({".....", ".###.", ".#.#.", ".###.", "....."}));
    EXPECT_EQ(s.last_point(), (std::pair{11, 9}));
}

TEST(Graphics, DrawStringMovesDiagonalsAndColour) {
    pc::Screen s;
    s.set_mode(pc::Mode::cga320);
    s.set_last_point(4, 4);
    // E2 to (6,2); blank F2 to (8,4); G1 drawn, then back to (8,4); up 3; H1 in colour 1.
    s.draw("C2 E2 BF2 NG1 M+0,-3 c1 h1");
    EXPECT_EQ(picture(s, 3, 0, 6, 7),
              lines({"....#.", ".....#", "...#.#", "..#..#", ".#...#", "....#.", "......"}));
    EXPECT_EQ(s.point(5, 3), 2);  // drawn in colour 2
    EXPECT_EQ(s.point(7, 0), 1);  // drawn after "c1"
}

TEST(Graphics, AbsoluteDrawMovesCountFromTheViewportCorner) {
    pc::Screen s = cga();
    s.set_viewport(10, 20, 100, 100);
    s.draw("BM2,3 R2");
    EXPECT_EQ(picture(s, 11, 23, 5, 1), ".###.\n");
}

TEST(Graphics, DrawStringIgnoresWhatItDoesNotKnow) {
    pc::Screen s = cga();
    s.set_last_point(5, 5);
    s.draw("S4 A1 Q?? R99999999999 U");
    EXPECT_EQ(s.point(5, 5), 1);
    EXPECT_EQ(s.point(639, 5), 1);  // the long move is held at the 16-bit range and clipped
}

TEST(Graphics, PatternedLinesWalkOneCounterFromBitFifteen) {
    struct Case {
        std::uint16_t pattern;
        const char* row;
    };
    for (const Case& c : {Case{0xF0F0, "####....####...."}, Case{0xAAAA, "#.#.#.#.#.#.#.#."},
                          Case{0x0AAA, "....#.#.#.#.#.#."}, Case{0xFFFF, "################"}}) {
        pc::Screen s = cga();
        s.line(0, 0, 15, 0, 1, pc::LineStyle::of(c.pattern));
        EXPECT_EQ(picture(s, 0, 0, 16, 1), std::string(c.row) + "\n") << std::hex << c.pattern;
    }
    // Drawn right to left, the pattern starts at the right end.
    pc::Screen s = cga();
    s.line(15, 0, 0, 0, 1, pc::LineStyle::of(0xF000));
    EXPECT_EQ(picture(s, 0, 0, 16, 1), "............####\n");
}

TEST(Graphics, LinesAreBresenhamAndTheSameInBothDirections) {
    pc::Screen s = cga();
    s.line(0, 0, 7, 2, 1);
    EXPECT_EQ(picture(s, 0, 0, 8, 3), lines({"##......", "..####..", "......##"}));
    for (auto [x1, y1, x2, y2] : std::vector<std::tuple<int, int, int, int>>{
             {0, 0, 7, 2}, {3, 9, 0, 0}, {0, 5, 9, 0}, {1, 1, 6, 4}, {0, 0, 4, 4}, {2, 8, 9, 1}}) {
        pc::Screen forward = cga(), backward = cga();
        forward.line(x1, y1, x2, y2, 1);
        backward.line(x2, y2, x1, y1, 1);
        EXPECT_EQ(forward.framebuffer(), backward.framebuffer())
            << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST(Graphics, BoxesOutlinedAndFilled) {
    pc::Screen s = cga();
    s.box(1, 1, 4, 3, 1, pc::BoxFill::outline);
    EXPECT_EQ(picture(s, 0, 0, 6, 5), lines({"......", ".####.", ".#..#.", ".####.", "......"}));
    pc::Screen f = cga();
    f.box(4, 3, 1, 1, 1, pc::BoxFill::filled);  // corners in any order
    EXPECT_EQ(picture(f, 0, 0, 6, 5), lines({"......", ".####.", ".####.", ".####.", "......"}));
}

TEST(Graphics, CircleWithAspectIsFlattened) {
    pc::Screen s = cga();
    s.circle(10, 10, 3, 1, 5.0 / 12.0);  // 4/3 x 200/640: the marker circle on 640 x 200
    EXPECT_EQ(picture(s, 6, 8, 9, 5),
              lines({".........", "..#####..", ".#.....#.", "..#####..", "........."}));
    pc::Screen round = cga();
    round.circle(10, 10, 2, 1, 1.0);
    EXPECT_EQ(picture(round, 7, 7, 7, 7),
              lines({".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."}));
}

// A world window of almost no width gives an infinite scale; a radius of 0 there is no circle
// (the sanitizer build stops on the NaN pixel count this once gave).
TEST(Graphics, CircleInAWindowOfNoWidthDrawsNothing) {
    pc::Screen s = cga();
    s.set_window(0, 0, 1e-310, 1);
    s.circle(0, 0, 0, 1, 1.0);
    pc::Screen blank = cga();
    EXPECT_EQ(picture(s, 0, 0, 16, 4), picture(blank, 0, 0, 16, 4));
}

TEST(Graphics, ViewportClipsAndOffsetsDrawing) {
    pc::Screen s = cga();
    s.set_viewport(2, 1, 5, 3);
    s.line(-10, 1, 10, 1, 1);  // crosses the whole viewport, relative to its corner
    s.pset(100, 100, 1);       // outside: nothing
    s.box(0, 0, 50, 50, 1, pc::BoxFill::outline);
    EXPECT_EQ(picture(s, 0, 0, 8, 5),
              lines({"........", "..####..", "..####..", "..#.....", "........"}));
}

TEST(Graphics, WorldWindowHasYUpward) {
    pc::Screen s = cga();
    s.set_viewport(10, 20, 19, 29);  // 10 x 10 pixels
    s.set_window(0, 0, 9, 9);
    s.pset(0, 0, 1);
    EXPECT_EQ(s.point(10, 29), 1);  // lower left
    s.pset(9, 9, 1);
    EXPECT_EQ(s.point(19, 20), 1);  // upper right
    s.pset(4, 2, 1);
    EXPECT_EQ(s.point(14, 27), 1);
    EXPECT_EQ(pixels_set(s), 3);
    s.set_window(1, 1, 1, 5);  // no width: refused, the old window stays
    s.pset(9, 0, 1);
    EXPECT_EQ(s.point(19, 29), 1);
}

TEST(Graphics, CoordinatesRoundToTheNearestPixelHalvesToEven) {
    pc::Screen s = cga();
    for (double x : {0.4, 2.5, 3.5, 5.6}) s.pset(x, 0, 1);
    EXPECT_EQ(picture(s, 0, 0, 8, 1), "#.#.#.#.\n");
}

TEST(Graphics, NonFiniteCoordinatesDrawNothing) {
    pc::Screen s = cga();
    const double nan = std::nan("");
    s.line(0, 0, nan, 5, 1);
    s.pset(1e300, 0, 1);
    s.circle(5, 5, nan, 1, 1);
    s.line(-1e300, 5, 1e300, 5, 1);  // huge but finite: a clipped line across the screen
    EXPECT_EQ(pixels_set(s), 640);
}

TEST(Graphics, GetClearPutShiftsARectangle) {
    pc::Screen s = cga();
    s.box(1, 1, 2, 2, 1, pc::BoxFill::filled);
    s.pset(4, 1, 1);
    pc::PixelBlock block = s.get_block(0, 0, 5, 3);
    EXPECT_EQ(block.width, 6);
    EXPECT_EQ(block.height, 4);
    s.clear_block(0, 0, 5, 3);
    EXPECT_EQ(pixels_set(s), 0);
    s.put_block(3, 1, block);
    EXPECT_EQ(picture(s, 0, 0, 10, 5),
              lines({"..........", "..........", "....##.#..", "....##....", ".........."}));
}

TEST(Graphics, PutAtTheScreenEdgeIsClipped) {
    pc::Screen s = cga();
    s.box(0, 0, 3, 3, 1, pc::BoxFill::filled);
    pc::PixelBlock block = s.get_block(0, 0, 3, 3);
    s.put_block(638, 198, block);
    s.put_block(-2, -2, block);
    EXPECT_EQ(s.point(639, 199), 1);
    EXPECT_EQ(picture(s, 0, 0, 5, 5), lines({"####.", "####.", "####.", "####.", "....."}));
}

class GraphicsText : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { fonts_ = new pc::Fonts(pc::Fonts::load()); }
    static pc::Fonts* fonts_;
};
pc::Fonts* GraphicsText::fonts_ = nullptr;

// The glyph as the font holds it, in a 9-pixel cell with the ninth column given.
std::string glyph_picture(const pc::Font& font, std::uint8_t ch, bool ninth) {
    std::string out;
    for (int y = 0; y < font.height; ++y) {
        const unsigned bits = font.rows[ch][static_cast<std::size_t>(y)];
        for (int x = 0; x < 8; ++x) out += (bits & (0x80u >> x)) != 0 ? '#' : '.';
        out += ninth && (bits & 1u) != 0 ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST_F(GraphicsText, NineByFourteenCellsRepeatColumnEightForLineCharacters) {
    pc::Screen s(fonts_);
    s.set_mode(pc::Mode::herc720);
    s.locate(2, 3);
    s.print(
        "\xC4\xCD"
        "A");  // single and double horizontal lines, then a letter
    const pc::Font& f = fonts_->font14();
    EXPECT_EQ(picture(s, 18, 14, 9, 14), glyph_picture(f, 0xC4, true));
    EXPECT_EQ(picture(s, 27, 14, 9, 14), glyph_picture(f, 0xCD, true));
    EXPECT_EQ(picture(s, 36, 14, 9, 14), glyph_picture(f, 'A', false));
    // The horizontal line runs through all nine columns, so frames join up.
    EXPECT_NE(picture(s, 18, 14, 9, 14).find("#########"), std::string::npos);
}

TEST_F(GraphicsText, EightByEightCellsInTheColourModes) {
    pc::Screen s(fonts_);
    s.set_mode(pc::Mode::cga320);
    s.color(2, 0);
    s.locate(25, 40);
    s.print("\xDB");  // full block in the last cell of the 40-column grid
    EXPECT_EQ(s.point(312, 192), 2);
    EXPECT_EQ(s.point(319, 199), 2);
    EXPECT_EQ(s.point(311, 199), 0);
}

TEST_F(GraphicsText, ShadowKeepsTextAndBlanksClearIt) {
    pc::Screen s(fonts_);
    s.set_mode(pc::Mode::cga640);
    s.locate(5, 10);
    s.print("AB");
    EXPECT_EQ(s.cell(5, 10), (pc::Cell{'A', 1, 0}));
    EXPECT_TRUE(s.text_drawn(5, 11));
    EXPECT_FALSE(s.text_drawn(5, 12));
    EXPECT_EQ(s.cell(5, 12), (pc::Cell{' ', 0, 0}));
    s.locate(5, 10);
    s.print(" ");
    EXPECT_EQ(s.cell(5, 10), (pc::Cell{' ', 0, 0}));
    EXPECT_TRUE(s.text_drawn(5, 10));
    EXPECT_EQ(picture(s, 72, 32, 8, 8), lines({"........", "........", "........", "........",
                                               "........", "........", "........", "........"}));
    s.line(0, 36, 639, 36, 1);  // graphics over text leaves the shadow alone
    EXPECT_EQ(s.cell(5, 11).ch, 'B');
}

TEST_F(GraphicsText, ShadowMovesWithARectangleShiftedByWholeCells) {
    pc::Screen s(fonts_);
    s.set_mode(pc::Mode::cga640);
    s.locate(3, 2);
    s.print("XY");
    pc::PixelBlock block = s.get_block(8, 16, 31, 23);  // columns 2-4 of row 3
    s.clear_block(8, 16, 31, 23);
    EXPECT_FALSE(s.text_drawn(3, 2));
    s.put_block(16, 16, block);  // one cell to the right
    EXPECT_EQ(s.cell(3, 3).ch, 'X');
    EXPECT_EQ(s.cell(3, 4).ch, 'Y');
    EXPECT_FALSE(s.text_drawn(3, 2));
    EXPECT_EQ(s.point(16 + 3, 16 + 3), s.get_block(8, 16, 31, 23).pixels[3 * 24 + 11]);
}

// A word's letters are written by one print; characters placed one by one (a chart's letters
// over its points) are not joined, nor is the first character of a row a text wrapped into.
TEST_F(GraphicsText, CharactersOfOnePrintAreJoined) {
    pc::Screen s(fonts_);
    s.set_mode(pc::Mode::cga640);
    s.locate(2, 79);
    s.print("ABCD");  // wraps after B
    s.locate(4, 1);
    s.print("X");
    s.locate(4, 2);
    s.print("Y");
    struct Case {
        int row, col;
        bool joined;
    };
    for (const Case& c : {Case{2, 79, false},
                          {2, 80, true},
                          {3, 1, false},
                          {3, 2, true},
                          {4, 1, false},
                          {4, 2, false},
                          {4, 3, false}})
        EXPECT_EQ(s.text_joined(c.row, c.col), c.joined) << c.row << "," << c.col;

    // Moved by whole cells, a word stays joined; its first letter is not joined to whatever
    // lies left of where it lands.
    s.locate(6, 5);
    s.print("PQR");
    pc::PixelBlock block = s.get_block(40, 40, 55, 47);  // "QR", columns 6-7 of row 6
    s.put_block(8, 40, block);                           // to columns 2-3
    EXPECT_FALSE(s.text_joined(6, 2));
    EXPECT_TRUE(s.text_joined(6, 3));
    s.cls();
    EXPECT_FALSE(s.text_joined(3, 2));
}

TEST_F(GraphicsText, ATextOnlyModeNeverLoadsFonts) {
    pc::Screen s;  // no fonts given: text mode must not need them
    s.print("plain text");
    EXPECT_EQ(s.cell(1, 1).ch, 'p');
}

TEST(Graphics, PaletteOfTheFourColourMode) {
    pc::Screen s;
    s.set_mode(pc::Mode::cga320);
    s.set_background(1);
    struct Case {
        std::uint8_t value;
        pc::Rgb rgb;
    };
    for (const Case& c : {Case{0, {0x00, 0x00, 0xAA}}, Case{1, {0x00, 0xAA, 0x00}},
                          Case{2, {0xAA, 0x00, 0x00}}, Case{3, {0xAA, 0x55, 0x00}}}) {
        pc::Rgb got = s.pixel_rgb(c.value);
        EXPECT_EQ(std::tie(got.r, got.g, got.b), std::tie(c.rgb.r, c.rgb.g, c.rgb.b))
            << int(c.value);
    }
    s.set_mode(pc::Mode::herc720);
    EXPECT_EQ(s.pixel_rgb(1).g, 0xFF);
    EXPECT_EQ(s.pixel_rgb(0).g, 0x00);
}

}  // namespace
