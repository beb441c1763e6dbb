// The drawn sheet, checked on the framebuffer and the text shadow of a graphics screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "pc/fonts.h"
#include "pc/screen.h"
#include "sheet.h"
#include "tvx/weibull_estimation.h"

namespace lifeplot {
namespace {

// The cell size in pixels links text columns to x positions: 720 / 9 and 640 / 8 both give 80
// columns. Tests also use cell_h == 14 to recognise "H".
struct Display {
    const char* name;
    pc::Mode mode;
    int cell_w, cell_h;
};
const Display displays[] = {{"H", pc::Mode::herc720, 9, 14}, {"C", pc::Mode::cga640, 8, 8}};

// A blank screen in the display's mode with a matching sheet. Nothing is drawn yet, so a test sees
// just the pixels of the functions it calls. The default scale starts at 10^0 and spans three
// decades, 1 to 1000.
struct Drawn {
    pc::Screen screen{&pc::shared_fonts()};
    Sheet sheet;
    Drawn(const Display& d, int start_exponent = 0, float decades = 3) {
        screen.set_mode(d.mode);
        sheet = make_sheet(d.cell_w, d.cell_h, start_exponent, decades);
    }
    bool lit(int x, int y) const { return screen.point(x, y) > 0; }
    // Row and column count from 1, as on the text screen. The cast to char is enough for the ASCII
    // labels read here.
    std::string text(int row, int col, int length) const {
        std::string s;
        for (int c = col; c < col + length; ++c) s += static_cast<char>(screen.cell(row, c).ch);
        return s;
    }
    // Rows of '#' and '.' around (x, y), from y - r to y + r.
    std::string picture(int x, int y, int r) const {
        // The result has 2r + 1 lines of 2r + 1 characters plus a newline, so r = 2 gives 5 * 6 =
        // 30 characters.
        std::string s;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) s += lit(x + dx, y + dy) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

std::set<int> age_line_columns(const Sheet& s) {
    std::set<int> xs;
    for (int j = 1; j <= s.decade_lines; ++j)
        for (int i = 1; i <= 10; ++i)
            xs.insert(s.x_of(std::log(double(i)) + (j - 1) * std::log(10.0) + s.ln_start));
    return xs;
}

TEST(GraphPixels, FrameAndDottedFiftyPercentLine) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d);
        draw_paper(g.screen, g.sheet, "HOURS");
        const Sheet& s = g.sheet;
        for (int x : {s.xL, s.xR})
            for (int y = s.yT; y <= s.yB; ++y) ASSERT_TRUE(g.lit(x, y)) << x << "," << y;
        for (int y : {s.yT, s.yB})
            for (int x = s.xL; x <= s.xR; ++x) ASSERT_TRUE(g.lit(x, y)) << x << "," << y;
        // A row near the middle that carries no tick, so the pixels just outside the frame must be
        // dark: the frame is one pixel wide.
        const int mid = (s.yT + s.yB) / 2 + 1;
        EXPECT_FALSE(g.lit(s.xL - 1, mid));
        EXPECT_FALSE(g.lit(s.xR + 1, mid));

        // The vertical scale is ln(-ln R), with R the share that survives. At 50 percent failures
        // R is 0.5 and the value is about -0.367.
        const int y50 = s.y_of(std::log(-std::log(0.5)));
        EXPECT_EQ(y50, d.cell_h == 14 ? 118 : 68);
        const std::set<int> verticals = age_line_columns(s);
        for (int x = s.xL; x <= s.xR; ++x) {
            const bool on_line = verticals.count(x) > 0;
            // Dots fall on even distances from the left edge, but where a vertical line crosses,
            // the pixel is lit at odd distances too. The rows above and below show the verticals
            // alone, so the dotted line is one pixel high.
            EXPECT_EQ(g.lit(x, y50), on_line || (x - s.xL) % 2 == 0) << "x " << x;
            EXPECT_EQ(g.lit(x, y50 - 1), on_line) << "x " << x;
            EXPECT_EQ(g.lit(x, y50 + 1), on_line) << "x " << x;
        }
    }
}

TEST(GraphPixels, TicksAndDecadeLinesStickOutOfTheFrame) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d);
        draw_paper(g.screen, g.sheet, "");
        const Sheet& s = g.sheet;
        // 10 percent failures means 90 percent survive, hence 0.9 and not 0.1.
        const int y10 = s.y_of(std::log(-std::log(0.9)));
        for (int x = s.xL - 3; x <= s.xL + 3; ++x) EXPECT_TRUE(g.lit(x, y10)) << x;
        EXPECT_FALSE(g.lit(s.xL - 4, y10));
        // 10 begins a decade and its line runs three pixels below the frame; 2 is a minor line and
        // stops at it.
        const int x10 = s.x_of(std::log(10.0)), x2 = s.x_of(std::log(2.0));
        for (int y = s.yB + 1; y <= s.yB + 3; ++y) EXPECT_TRUE(g.lit(x10, y)) << y;
        // On "C" the label row begins right below the stub, so its text may touch that pixel.
        if (s.yB + 4 < 23 * d.cell_h) {
            EXPECT_FALSE(g.lit(x10, s.yB + 4));
        }
        EXPECT_TRUE(g.lit(x2, s.yT + 1));
        EXPECT_FALSE(g.lit(x2, s.yB + 1)) << "minor lines end at the frame";
    }
}

TEST(GraphPixels, LabelsInTheTextShadow) {
    // "H", scale 1 to 1000: decade lines at x 256, 472, 688 are columns 29, 53, 77.
    Drawn g(displays[0]);
    draw_paper(g.screen, g.sheet, "HOURS");
    // These four labels have a leading blank and start half their length, rounded down, to the
    // left of their decade line's column: " 100" has 4 characters, so 53 - 2 = 51, and " 1000" has
    // 5, so 77 - 2 = 75.
    EXPECT_EQ(g.text(24, 4, 2), " 1");
    EXPECT_EQ(g.text(24, 28, 3), " 10");
    EXPECT_EQ(g.text(24, 51, 4), " 100");
    EXPECT_EQ(g.text(24, 75, 5), " 1000");
    EXPECT_EQ(g.text(25, 20, 20), "FAILURE AGE IN HOURS");
    const std::pair<int, const char*> labels[] = {{3, "% FAIL"}, {4, "99.9"}, {6, "90"},
                                                  {13, "10"},    {18, "1 "},  {23, ".1"}};
    for (const auto& [row, text] : labels)
        EXPECT_EQ(g.text(row, 1, static_cast<int>(std::string(text).size())), text) << row;

    Drawn k(displays[0], 4, 2);  // 10^4 to 10^6
    draw_paper(k.screen, k.sheet, "");
    EXPECT_EQ(k.text(24, 1, 5), " 10K ") << "the column of the plain label \" 10000\"";
    Drawn t(displays[1], 3, 2);  // 1000 to 10^5 on "C": decade lines at x 324 and 612
    draw_paper(t.screen, t.sheet, "");
    EXPECT_EQ(t.text(24, 38, 6), " 10000");
    EXPECT_EQ(t.text(24, 75, 4), "100K");
    EXPECT_EQ(t.text(24, 3, 5), " 1000");
}

TEST(GraphPixels, MarkerPatterns) {
    // Indexed by marker number. Entry 0 is a filler, and entry 2 is empty because the circle is
    // checked pixel by pixel further down.
    const char* expected[] = {
        "",
        "#####\n#####\n#####\n#####\n#####\n",
        "",
        ".....\n..#..\n.###.\n#####\n.....\n",
        "#...#\n.#.#.\n..#..\n.#.#.\n#...#\n",
        "..#..\n..#..\n#####\n..#..\n..#..\n",
    };
    for (const Display& d : displays) {
        for (int plot : {1, 3, 4, 5}) {
            Drawn g(d);
            draw_marker(g.screen, plot, 100, 100);
            EXPECT_EQ(g.picture(100, 100, 2), expected[plot]) << d.name << " marker " << plot;
            // The 9 by 9 window must hold as many lit pixels as the 5 by 5 pattern, whose text is
            // 30 characters long; a surplus would lie outside the marker.
            const std::string wide = g.picture(100, 100, 4);
            EXPECT_EQ(std::count(wide.begin(), wide.end(), '#'),
                      std::count(expected[plot], expected[plot] + 30, '#'))
                << "nothing beyond two pixels";
        }
        // The circle: radius 3 across, flattened by the aspect correction, hollow.
        Drawn g(d);
        draw_marker(g.screen, 2, 100, 100);
        EXPECT_TRUE(g.lit(97, 100));
        EXPECT_TRUE(g.lit(103, 100));
        EXPECT_FALSE(g.lit(100, 100));
        EXPECT_FALSE(g.lit(96, 100));
        EXPECT_FALSE(g.lit(104, 100));
        EXPECT_FALSE(g.lit(100, 97)) << d.name << ": the vertical radius is below 3";
        EXPECT_TRUE(g.lit(100, 98) || g.lit(100, 99)) << d.name;
        const std::string p = g.picture(100, 100, 4);
        // Reading the picture backwards turns it by 180 degrees. The reversed text begins with the
        // last newline, so substr drops it and one is added at the end.
        EXPECT_EQ(p, std::string(p.rbegin(), p.rend()).substr(1) + "\n") << "symmetric";
    }
}

TEST(GraphPixels, LegendTextAndMarker) {
    Drawn g(displays[0]);
    draw_legend(g.screen, g.sheet, 4, "PUMP-7          ", 3);
    // "P/N ", the part number padded to 16 cells and a blank make 21 cells, so STUDY starts in
    // column 44 + 21 = 65. The last of the 31 cells is column 74, left blank for the marker, which
    // is drawn as pixels and does not appear in the text.
    EXPECT_EQ(g.text(2, 44, 31), "P/N PUMP-7" + std::string(11, ' ') + "STUDY  3  ");
    // Marker 4 at the centre of column 74, row 2: (661.5 -> 662, 21).
    EXPECT_EQ(g.picture(662, 21, 2), "#...#\n.#.#.\n..#..\n.#.#.\n#...#\n");
}

TEST(GraphPixels, FittedLineEndPoints) {
    struct Case {
        // The line is Y = a + b * ln(age). h and c hold its two ends as x, y pairs for "H" and
        // "C". In the first case Y reaches the 99.9 percent level, 1.933, at ln(age) = 4.367,
        // which is 1.897 decades; at 216 pixels per decade on "H" that is x = 40 + 410 = 450.
        double a, b;
        int h[4], c[4];
    };
    const double ln30 = std::log(30.0);
    const Case cases[] = {
        {-2 * ln30, 2, {40, 312, 450, 49}, {36, 178, 400, 28}},
        {2.5, 1, {40, 32, -13, 49}, {36, 18, -11, 28}},          // leaves above the frame
        {-11, 0.5, {808, 315, 688, 334}, {719, 180, 612, 191}},  // leaves below it
    };
    for (const Case& c : cases) {
        for (const Display& d : displays) {
            Drawn g(d);
            draw_line(g.screen, g.sheet, static_cast<float>(c.a), static_cast<float>(c.b));
            const int* e = d.cell_h == 14 ? c.h : c.c;
            for (int k = 0; k < 4; k += 2) {
                // An end such as x = -13, or 808 on a screen 720 wide, has no pixel to test; the
                // other end of that line is still checked.
                if (e[k] < 0 || e[k] >= g.screen.info().width_px) continue;  // off the screen
                EXPECT_TRUE(g.lit(e[k], e[k + 1])) << d.name << " a " << c.a << " end " << k / 2;
            }
        }
    }
}

TEST(GraphPixels, PointsOfAStudyAndUnplottableValues) {
    Drawn g(displays[0]);
    tvx::Estimate e;
    e.R = 3;
    // Three points are announced, but NAN and INFINITY have no place on the sheet and must be
    // skipped without stopping the first from being drawn.
    e.X = {std::log(10.f), NAN, INFINITY};
    e.Y = {0.f, 0.f, 0.f};
    draw_points(g.screen, g.sheet, 1, e);
    const int x = g.sheet.x_of(std::log(10.0)), y = g.sheet.y_of(0);
    EXPECT_EQ(g.picture(x, y, 3),
              ".......\n.#####.\n.#####.\n.#####.\n.#####.\n.#####.\n.......\n");
    int lit = 0;
    // No paper was drawn, so the lit pixels are those of the marker alone: a filled square of 5 *
    // 5 = 25.
    for (std::uint8_t p : g.screen.framebuffer()) lit += p != 0;
    EXPECT_EQ(lit, 25) << "only the one plottable point is drawn";

    // A nearly flat falling line ends millions of pixels off the screen: it is clipped and
    // drawn across the frame rather than walked pixel by pixel.
    Drawn f(displays[0]);
    draw_line(f.screen, f.sheet, -3.f, -1e-12f);
    int column_lit = 0;
    // With no frame on this screen, a lit pixel in the left edge's column can come only from the
    // line, which passes there at Y = -3.
    for (int row = f.sheet.yT; row <= f.sheet.yB; ++row) column_lit += f.lit(f.sheet.xL, row);
    EXPECT_GT(column_lit, 0);
}

}  // namespace
}  // namespace lifeplot
