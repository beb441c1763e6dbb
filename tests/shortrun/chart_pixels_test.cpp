// The chart picture, checked on the framebuffer and the text shadow of both graphics modes.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_drawing.h"
#include "pc/fonts.h"
#include "pc/keyboard.h"

namespace shortrun {
namespace {

// The text grid a graphics mode gives the chart, in pixels. Expected positions are computed from
// these numbers instead of being read back from the drawing code, so both modes run through the
// same checks.
struct Display {
    const char* name;
    pc::Mode mode;
    // cw and ch are the width and height of one text cell. w is taken off every expected row in
    // upper_y and lower_y, so it moves the whole picture up by one pixel in cga640 and by none in
    // herc720.
    int cw, ch, w;
};
const Display displays[] = {{"H", pc::Mode::herc720, 9, 14, 0}, {"C", pc::Mode::cga640, 8, 8, 1}};

// Ties matter here because a 9 pixel column has its middle on a half: position 1 lies at 220.5 and
// gives 220, position 2 at 229.5 gives 230. Rounding halves up would put position 1 one pixel off.
// nearbyint follows the current rounding mode, which is to even by default.
int nearest(double v) {
    return static_cast<int>(std::nearbyint(v));  // halves to even, as the screen rounds
}

// A chart of `count` points: upper values from `upper`, lower values 1, limits ±3 / 0..6 so
// that one unit of value is one unit of the chart.
struct Drawn {
    // Only a reference is kept, so the Display must outlive the fixture; the entries of the static
    // displays array do.
    const Display& d;
    pc::Screen screen{&pc::shared_fonts()};
    ProductEntries products{};
    ChartPointTable points;
    ChartState chart;
    int product_count = 1;
    int analysis_type = 3;
    bool mvg = false;

    // Points and products are filled from index 1. Without an upper function the upper values are
    // 0. The digits spell the point number, so point 11 has 1 in both rows and point 9 has 9 and
    // 0. Nothing is drawn yet: a test first changes the limits, points or flags it needs and then
    // calls init.
    Drawn(const Display& display, int count, double (*upper)(int) = nullptr) : d(display) {
        screen.set_mode(d.mode);
        for (int i = 1; i <= count; ++i) {
            ChartPoint& p = points[static_cast<std::size_t>(i)];
            p.letter = static_cast<char>('A' + (i - 1) % 26);
            p.characteristic_digit = static_cast<char>('0' + i % 10);
            p.study_digit = static_cast<char>('0' + (i / 10) % 10);
            p.upper = upper ? static_cast<float>(upper(i)) : 0.f;
            p.lower = 1;
        }
        chart.point_count = count;
        chart.upper_ucl = 3;
        chart.upper_lcl = -3;
        chart.lower_ucl = 6;
        chart.lower_cl = 1;
        products[1].product = "FIRST PRODUCT";
        products[1].letter = 'A';
    }
    // Built afresh on each call, so that a change to analysis_type, mvg or product_count after
    // construction reaches the next drawing. In these tests type 1 is titled as the Delta chart, 2
    // as short runs and 3 as standardized.
    ChartView view() const { return {analysis_type, mvg, products, product_count, points}; }
    void init() { draw_chart(screen, view(), chart); }
    // Page commands go to the product list and everything else to the window of points. Both work
    // on the same chart state, so init must have drawn the picture before a command changes part
    // of it.
    void command(ChartCommand c) {
        if (c == ChartCommand::pgup || c == ChartCommand::pgdn)
            page_products(screen, view(), chart, c);
        else
            move_window(screen, view(), chart, c);
    }

    // Pixel of window position j and of an upper / lower chart value.
    int x_of(int j) const { return nearest(23 * d.cw + (j + 0.5) * d.cw); }
    // One chart unit is one text row high. In herc720 the value 3 lands on 70 + 0.5 * 14 = 77, the
    // middle of text row 6, where the limit marks stand; 0 lands on 119 in row 9.
    int upper_y(double y) const { return nearest(5 * d.ch - d.w + (3.5 - y) * d.ch); }
    int lower_y(double y) const { return nearest(13 * d.ch - d.w + (6.5 - y) * d.ch); }
    bool lit(int x, int y) const { return screen.point(x, y) > 0; }
    // A marker moved by whole columns of 9 pixels may stand one pixel beside where a fresh
    // drawing rounds it.
    bool moved_marker_at(int x, int y) const {
        // In herc720 point 26 is first drawn at 445.5, rounded to 446. Moved left by 25 columns,
        // 225 pixels, it stands at 221, while x_of(1) is 220. Columns of 8 pixels have whole
        // middles, so cga640 gets no such allowance.
        return marker_at(x, y) || (d.cw == 9 && (marker_at(x - 1, y) || marker_at(x + 1, y)));
    }
    // The 3 x 3 marker around (x, y) is fully lit.
    bool marker_at(int x, int y) const {
        // All nine pixels are needed, so a horizontal centre line through the same place does not
        // pass for a marker.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!lit(x + dx, y + dy)) return false;
        return true;
    }
    // Reads the characters from the text shadow, not from pixels. Rows and columns count from 1.
    std::string text(int row, int col, int length) const {
        std::string s;
        for (int c = col; c < col + length; ++c) s += static_cast<char>(screen.cell(row, c).ch);
        return s;
    }
};

// Upper values that step through -2..2, so that every point has a place of its own.
double zigzag(int i) {
    // The values stay within -2..2 and so are never clamped. They repeat every five points: points
    // 1 to 5 give -1, 0, 1, 2, -2.
    return (i % 5) - 2;
}

TEST(ChartPixels, ThirtyPointsFillPartOfTheWindowAndDoNotMove) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d, 30, zigzag);
        g.init();
        EXPECT_EQ(g.text(1, 10, 18), "STANDARDIZED CHART");
        EXPECT_EQ(g.text(1, 50, 28), "Samples   1 to  30    of  30");
        EXPECT_EQ(g.text(2, 1, 8), "PRODUCT:");
        EXPECT_EQ(g.text(3, 1, 15), "CHARACTERISTIC:");
        EXPECT_EQ(g.text(2, 25, 5), "ABCDE");
        EXPECT_EQ(g.text(3, 25, 3), "123");
        EXPECT_EQ(g.text(4, 33, 3), "011");
        // Column 55 belongs to position 31, the first one after the last point, and must stay
        // blank.
        EXPECT_EQ(g.text(2, 55, 1), " ");
        EXPECT_EQ(g.text(6, 25, 31), std::string(30, '-') + " ") << "marks over the points";
        for (int j = 1; j <= 30; ++j) {
            EXPECT_TRUE(g.marker_at(g.x_of(j), g.upper_y(zigzag(j)))) << "upper " << j;
            EXPECT_TRUE(g.marker_at(g.x_of(j), g.lower_y(1))) << "lower " << j;
        }
        EXPECT_FALSE(g.marker_at(g.x_of(31), g.upper_y(zigzag(31))));

        // A copy, since the screen goes on changing. All 30 points fit in the window of 50, so
        // each of the four moves must give step 0 and leave every pixel alone.
        const std::vector<std::uint8_t> before = g.screen.framebuffer();
        for (ChartCommand c :
             {ChartCommand::left, ChartCommand::lfast, ChartCommand::right, ChartCommand::rfast}) {
            g.command(c);
            EXPECT_EQ(g.chart.step, 0);
        }
        EXPECT_EQ(g.chart.first_shown, 1);
        EXPECT_EQ(g.chart.last_shown, 30);
        EXPECT_TRUE(g.screen.framebuffer() == before) << "nothing redrawn";
    }
}

TEST(ChartPixels, AxesTicksAndCentreLines) {
    const Display& d = displays[0];
    Drawn g(d, 10);
    // Moves the lower centre line off the points, which lie at 1, so that a lit pixel at 2 comes
    // from the centre line and not from the line joining the points.
    g.chart.lower_cl = 2;
    g.init();
    const int axis_x = g.x_of(0);
    for (int y = g.upper_y(3.5); y <= g.upper_y(-3.5); ++y) EXPECT_TRUE(g.lit(axis_x, y)) << y;
    for (int k = -3; k <= 3; ++k) {
        EXPECT_TRUE(g.lit(axis_x - 4, g.upper_y(k))) << "tick " << k;
        EXPECT_FALSE(g.lit(axis_x - 6, g.upper_y(k))) << "tick " << k;
    }
    // Centre lines from position 0.5 to 10.5.
    EXPECT_TRUE(g.lit(g.x_of(10) + 4, g.lower_y(2)));
    EXPECT_FALSE(g.lit(g.x_of(11), g.lower_y(2)));
    EXPECT_TRUE(g.lit(g.x_of(5) + 4, g.upper_y(0)));
}

TEST(ChartPixels, ValuesBeyondTheMarksAreClampedAndNaNIsLeftOut) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d, 4);
        g.points[1].upper = 5;  // 5 x s on a chart of s = 1
        // A huge finite value and the infinity below are held at the edge like any other: -3.25 on
        // the upper chart, 6.25 on the lower one.
        g.points[2].upper = -1e30f;
        g.points[3].upper = NAN;
        g.points[3].lower = INFINITY;
        g.points[4].upper = 3;  // on the mark: not clamped
        g.init();
        EXPECT_TRUE(g.marker_at(g.x_of(1), g.upper_y(3.25)));
        // The clamped marker is centred on row 74 in herc720 and covers 73 to 75, so row 70, the
        // height of 3.5, stays dark.
        EXPECT_FALSE(g.lit(g.x_of(1), g.upper_y(3.5))) << "nothing above 3.25";
        EXPECT_TRUE(g.marker_at(g.x_of(2), g.upper_y(-3.25)));
        EXPECT_TRUE(g.marker_at(g.x_of(4), g.upper_y(3)));
        EXPECT_TRUE(g.marker_at(g.x_of(3), g.lower_y(6.25)));
        // Points 2 and 4 lie at opposite ends of the chart, so a line joining them across the
        // missing point would cross this column and be caught by the scan.
        const int x3 = g.x_of(3);
        for (int y = g.upper_y(3.5); y <= g.upper_y(-3.5); ++y) {
            // Skip the centre line and the limit marks' "-" drawn as text.
            if (y == g.upper_y(0) || g.screen.text_drawn(y / d.ch + 1, x3 / d.cw + 1)) continue;
            EXPECT_FALSE(g.lit(x3, y)) << "no NaN point and no line through it, y " << y;
        }
    }
}

TEST(ChartPixels, ZeroScaleKeepsZeroOnTheCentreLine) {
    // Plain division would make 0 / 0 a NaN, and the point would be left out of the picture. Other
    // values over a zero scale become infinite with their own sign, which the drawing then clamps
    // to the edge.
    EXPECT_EQ(chart_y(0, 0), 0);
    EXPECT_TRUE(std::isinf(chart_y(0.5, 0)));
    EXPECT_LT(chart_y(-0.5, 0), 0);
    EXPECT_TRUE(std::isnan(chart_y(NAN, 1)));
    EXPECT_EQ(chart_y(1.5, 0.5), 3);
}

TEST(ChartPixels, EightyPointsMoveByTwentyFiveThenFive) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d, 80, zigzag);
        g.init();
        g.command(ChartCommand::rfast);
        EXPECT_EQ(g.chart.step, 25);
        EXPECT_EQ(g.chart.first_shown, 26);
        EXPECT_EQ(g.chart.last_shown, 75);
        g.command(ChartCommand::rfast);
        // The window holds 50 points, so with 80 its last possible start is 31. From 26 only 5 of
        // the 25 steps remain, and after that a move to the right has step 0.
        EXPECT_EQ(g.chart.step, 5);
        EXPECT_EQ(g.chart.first_shown, 31);
        EXPECT_EQ(g.chart.last_shown, 80);
        g.command(ChartCommand::right);
        EXPECT_EQ(g.chart.step, 0);
        EXPECT_EQ(g.chart.last_shown, 80);
        EXPECT_EQ(g.text(1, 50, 28), "Samples  31 to  80    of  80");
        // Every visible point in its column, the old ones shifted and the new ones drawn.
        std::string letters;
        // The heights repeat every five points, so it is the row of letters that tells window 31
        // from window 1: it starts with the letter of point 31, E.
        for (int i = 31; i <= 80; ++i) letters += g.points[static_cast<std::size_t>(i)].letter;
        EXPECT_EQ(g.text(2, 25, 50), letters);
        EXPECT_EQ(g.text(6, 25, 50), std::string(50, '-'));
        for (int j = 1; j <= 50; ++j) {
            EXPECT_TRUE(g.moved_marker_at(g.x_of(j), g.upper_y(zigzag(30 + j)))) << j;
            EXPECT_TRUE(g.moved_marker_at(g.x_of(j), g.lower_y(1))) << j;
        }
        // Back by one and by 25: the window and the picture follow.
        g.command(ChartCommand::left);
        EXPECT_EQ(g.chart.first_shown, 30);
        g.command(ChartCommand::lfast);
        EXPECT_EQ(g.chart.first_shown, 5);
        g.command(ChartCommand::lfast);
        // From 5 only four steps lead back to point 1. The step is reported as a positive number
        // for moves to the left too.
        EXPECT_EQ(g.chart.step, 4);
        EXPECT_EQ(g.chart.first_shown, 1);
        EXPECT_EQ(g.text(2, 25, 5), "ABCDE");
        for (int j = 1; j <= 50; ++j)
            EXPECT_TRUE(g.moved_marker_at(g.x_of(j), g.upper_y(zigzag(j)))) << "after left " << j;
    }
}

// A Delta chart of a process running off nominal: its centre line lies away from 0, and the
// points stand off that line in sixths of the limits' spread, inside the marks, in the window
// first drawn and in the columns a move uncovers.
TEST(ChartPixels, DeltaChartOffNominalStandsBetweenItsLimits) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d, 60);
        g.analysis_type = 1;
        // The spread is 0.0054, so one sixth is 0.0009. Measured from 0 instead of from the centre
        // line, the centre itself would lie at about 6.4 units and every point would be clamped.
        const float cl = 0.0058f, half = 0.0027f;  // UCL 0.0085, LCL 0.0031
        g.chart.upper_ucl = cl + half;
        g.chart.upper_cl = cl;
        g.chart.upper_lcl = cl - half;
        const double s = (double(g.chart.upper_ucl) - g.chart.upper_lcl) / 6;
        // Around the centre, at most 2.4 sixths off it.
        const auto deviation = [](int i) { return 0.4 * ((i % 7) - 3) * (i % 2 ? 1 : -1); };
        for (int i = 1; i <= 60; ++i)
            g.points[static_cast<std::size_t>(i)].upper = static_cast<float>(cl + deviation(i) * s);
        // Works back from the stored float, so the expected height includes the rounding of the
        // value the chart really draws.
        const auto y_of = [&](int i) {
            return (double(g.points[static_cast<std::size_t>(i)].upper) - cl) / s;
        };
        // Compares each position with the point it shows, counted from first_shown. Pass moved as
        // true once the window has shifted, because shifted markers need the one pixel allowance.
        const auto check = [&](const char* when, bool moved) {
            for (int j = 1; j <= 50; ++j) {
                const int i = g.chart.first_shown + j - 1;
                const int x = g.x_of(j);
                EXPECT_TRUE(moved ? g.moved_marker_at(x, g.upper_y(y_of(i)))
                                  : g.marker_at(x, g.upper_y(y_of(i))))
                    << when << " point " << i;
                EXPECT_FALSE(g.marker_at(x, g.upper_y(3.25)) || g.marker_at(x, g.upper_y(-3.25)))
                    << when << " point " << i << " clamped";
            }
        };
        g.init();
        EXPECT_EQ(g.text(6, 5, 16), "   UCL =  0.0085");
        EXPECT_EQ(g.text(9, 5, 16), "CENTER =  0.0058");
        check("first window", false);
        // Half a column beside the point is clear of its 3 x 3 marker.
        for (const int j : {1, 25, 50})
            EXPECT_TRUE(g.lit(g.x_of(j) + d.cw / 2, g.upper_y(0))) << "centre line at " << j;
        g.command(ChartCommand::rfast);
        // With 60 points the last window starts at 11, so Ctrl-Right moves by 10 and positions 41
        // to 50 are newly drawn. The test stops here if the window is elsewhere, as the checks
        // below depend on it.
        ASSERT_EQ(g.chart.first_shown, 11);
        check("after Ctrl-Right", true);
        EXPECT_TRUE(g.lit(g.x_of(50) + d.cw / 2, g.upper_y(0))) << "centre line of the new part";
    }
}

// A moving range needs a previous point, so position 1 has no lower marker while its upper marker
// is drawn as usual. The lower centre line still runs through that place, which is why the whole
// marker is tested and not one pixel.
TEST(ChartPixels, MovingRangesStartAtTheSecondPointOfASpan) {
    Drawn g(displays[0], 3);
    g.mvg = true;
    g.init();
    EXPECT_FALSE(g.marker_at(g.x_of(1), g.lower_y(1)));
    EXPECT_TRUE(g.marker_at(g.x_of(2), g.lower_y(1)));
    EXPECT_TRUE(g.marker_at(g.x_of(1), g.upper_y(0)));
}

TEST(ChartPixels, LimitTextsFromTheLimits) {
    Drawn g(displays[0], 2);
    g.analysis_type = 1;
    g.chart.upper_ucl = 0.232f;
    g.chart.upper_cl = 0;
    g.chart.upper_lcl = -0.232f;
    g.chart.lower_ucl = 0.844f;
    g.chart.lower_cl = 0.4f;
    g.chart.lower_lcl = 0;
    g.init();
    EXPECT_EQ(g.text(1, 10, 11), "DELTA CHART");
    // Rows 6, 9 and 12 are level with 3, 0 and -3 on the upper chart, whatever the limits are. The
    // texts carry the real values, cut to the decimals of the template.
    EXPECT_EQ(g.text(6, 5, 14), "   UCL =  0.23");
    EXPECT_EQ(g.text(9, 5, 14), "CENTER =  0.00");
    EXPECT_EQ(g.text(12, 5, 14), "   LCL = -0.23");
    EXPECT_EQ(g.text(14, 5, 14), "   UCL =  0.84");
    EXPECT_EQ(g.text(17, 5, 14), "CENTER =  0.40");
}

// In these cases the places before the point are one more than the digits of the limit larger in
// size: -250 gives four, 0.232 gives two. Limits that are equal, nearly equal or not finite give
// N/A.
TEST(LimitTemplate, FromThePairOfLimits) {
    const struct {
        float ucl, lcl;
        const char* tmpl;
    } cases[] = {
        {0.232f, -0.232f, "##.##"},
        {3, -3, "##.#"},
        {0.844f, 0, "##.##"},
        {20, 0, "###.##"},
        {1500, -2, "#####"},
        {-12, -250, "####"},
        {10, 10, "N/A"},
        {1e-9f, 0, "N/A"},
        {NAN, 0, "N/A"},
        {INFINITY, 0, "N/A"},
        {2.66f, -2.66f, "##.#"},
    };
    for (const auto& c : cases) EXPECT_EQ(limit_template(c.ucl, c.lcl), c.tmpl) << c.ucl;
    // With N/A there is no format to apply, yet the limit must still be readable, so the number
    // follows with its leading space.
    EXPECT_EQ(limit_text("   UCL = ", "N/A", 10), "   UCL =  10") << "the value written plainly";
    EXPECT_EQ(limit_text("   UCL = ", "##.##", 0.232f), "   UCL =  0.23");
}

TEST(ChartPixels, NoPointsShowAMessage) {
    Drawn g(displays[1], 0);
    g.analysis_type = 2;
    // Equal limits lead to the N/A template, so the limit is written as a plain 0. Moves on an
    // empty chart must do nothing.
    g.chart.upper_ucl = g.chart.upper_lcl = 0;
    g.init();
    EXPECT_EQ(g.text(1, 10, 16), "SHORT RUNS CHART");
    EXPECT_EQ(g.text(8, 30, 39), "NO VALID SAMPLES IN THE SELECTED RANGES");
    EXPECT_EQ(g.text(6, 5, 12), "   UCL =  0 ");
    g.command(ChartCommand::right);
    g.command(ChartCommand::lfast);
    EXPECT_EQ(g.chart.step, 0);
}

TEST(ChartPixels, TruncatedPointsAreSaidOnTheTitleLine) {
    Drawn g(displays[0], 5);
    // The flag alone brings up the message; the five points here show that it does not depend on
    // the count.
    g.chart.truncated = true;
    g.init();
    EXPECT_EQ(g.text(1, 31, 16), "FIRST 500 POINTS");
}

TEST(ChartPixels, ProductListPages) {
    Drawn g(displays[0], 5);
    g.product_count = 6;
    for (int p = 1; p <= 6; ++p) {
        ProductEntry& e = g.products[static_cast<std::size_t>(p)];
        e.product = "PRODUCT-" + std::to_string(p);
        e.letter = static_cast<char>('A' + p - 1);
        // Short names are packed in fours without separators: DIA1LEN1 is listed as DIA1 and LEN1.
        e.enabled = "YN";
        e.short_names = "DIA" + std::to_string(p) + "LEN" + std::to_string(p);
    }
    g.init();
    EXPECT_EQ(g.text(21, 1, 30), "PRODUCT           CODE   CH1  ");
    EXPECT_EQ(g.text(22, 1, 35), "PRODUCT-1           A    DIA1 LEN1 ");
    EXPECT_EQ(g.text(25, 1, 9), "PRODUCT-4");
    // A page is four products, in rows 22 to 25 under the heading, so list_top goes from 1 to 5.
    g.command(ChartCommand::pgdn);
    EXPECT_EQ(g.chart.list_top, 5);
    EXPECT_EQ(g.text(22, 1, 35), "PRODUCT-5           E    DIA5 LEN5 ");
    EXPECT_EQ(g.text(23, 1, 9), "PRODUCT-6");
    // The second page has only two products, so the rows left over from the first page must be
    // blanked.
    EXPECT_EQ(g.text(24, 1, 75), std::string(75, ' '));
    g.command(ChartCommand::pgdn);
    EXPECT_EQ(g.chart.list_top, 5) << "9 would pass 6";
    g.command(ChartCommand::pgup);
    EXPECT_EQ(g.chart.list_top, 1);
    EXPECT_EQ(g.text(25, 1, 9), "PRODUCT-4");
    g.command(ChartCommand::pgup);
    EXPECT_EQ(g.chart.list_top, 1);
}

TEST(ChartPixels, KeySummaryIsDrawnAndThePictureRestored) {
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Drawn g(d, 50, zigzag);
        g.init();
        // Pixels and text cells are both copied before the summary appears, because hiding it has
        // to bring back both.
        const std::vector<std::uint8_t> before = g.screen.framebuffer();
        const std::vector<pc::Cell> text_before = g.screen.cells();
        const pc::PixelBlock saved = show_key_summary(g.screen);
        EXPECT_EQ(g.text(11, 45, 4), "MENU");
        // 1a and 1b are the right and left arrows of the PC character set. A hex escape takes in
        // every hex digit after it, so the character that follows must not be one.
        const std::string right = "< \x1a >    1 Sample Right", left = "<Crtl \x1b> 25 Samp. Left";
        EXPECT_EQ(g.text(12, 35, int(right.size())), right);
        EXPECT_EQ(g.text(15, 35, int(left.size())), left);
        EXPECT_EQ(g.text(18, 35, 20), "< P >    Print Chart");
        // The saved area's offsets follow the text cell at row 11, column 35. In herc720 the
        // frame's corner is at 296, 130: the pixel diagonally outside is dark, and two pixels
        // inward the chart has been wiped.
        const int x1 = 34 * d.cw - 20, y1 = 10 * d.ch - 20;
        EXPECT_TRUE(g.lit(x1 + 10, y1 + 10)) << "the frame's corner";
        EXPECT_FALSE(g.lit(x1 + 9, y1 + 9));
        EXPECT_FALSE(g.lit(x1 + 12, y1 + 12)) << "cleared inside";
        hide_key_summary(g.screen, saved);
        EXPECT_TRUE(g.screen.framebuffer() == before);
        EXPECT_TRUE(g.screen.cells() == text_before);
    }
}

TEST(ChartCommands, KeysToCommands) {
    // On the PC the down arrow's extended code is 80, the same as the letter P, and both print. A
    // plain Q has the code of Page Down, 81, but without the extended prefix it must give no
    // command.
    const std::pair<std::string, ChartCommand> cases[] = {
        {pc::extended(pc::key::left), ChartCommand::left},
        {pc::extended(pc::key::ctrl_left), ChartCommand::lfast},
        {pc::extended(pc::key::right), ChartCommand::right},
        {pc::extended(pc::key::ctrl_right), ChartCommand::rfast},
        {pc::extended(pc::key::pgup), ChartCommand::pgup},
        {pc::extended(pc::key::pgdn), ChartCommand::pgdn},
        {pc::extended(pc::key::f1), ChartCommand::menu},
        {pc::extended(pc::key::f2), ChartCommand::exit},
        {"P", ChartCommand::print},
        {"p", ChartCommand::print},
        {pc::extended(pc::key::down), ChartCommand::print},
        {pc::extended(pc::key::up), ChartCommand::none},
        {"\r", ChartCommand::none},
        {"Q", ChartCommand::none},
    };
    // The last byte is shown as a number on failure, since a key such as Enter has no readable
    // character.
    for (const auto& [key, command] : cases)
        EXPECT_EQ(chart_command(key), command) << int(key.back());
}

}  // namespace
}  // namespace shortrun
