/*
 * Checks the graph's geometry as plain arithmetic, without running the program. Each test builds a
 * sheet from a cell size, a start exponent and a number of decades, or calls a helper directly,
 * and compares pixels, columns and labels with literal values. Cells of 9 x 14 stand for the "H"
 * display and 8 x 8 for "C".
 */
#include "sheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lifeplot {
namespace {

// The frame runs through cell centres: columns 5 and 77, rows 4 and 23. On "H" that gives 4 * 9 +
// 4 = 40 and 22 * 14 + 7 = 315.
TEST(Sheet, FramePixelsOfBothDisplays) {
    const Sheet h = make_sheet(9, 14, 0, 3);
    EXPECT_EQ(h.xL, 40);
    EXPECT_EQ(h.xR, 688);
    EXPECT_EQ(h.yT, 49);
    EXPECT_EQ(h.yB, 315);
    const Sheet c = make_sheet(8, 8, 0, 3);
    EXPECT_EQ(c.xL, 36);
    EXPECT_EQ(c.xR, 612);
    EXPECT_EQ(c.yT, 28);
    EXPECT_EQ(c.yB, 180);
}

TEST(Sheet, ScalesPutTheEdgesAtTheFrame) {
    const Sheet s = make_sheet(9, 14, -2, 4);
    EXPECT_EQ(s.x_of(std::log(0.01)), 40);
    EXPECT_EQ(s.x_of(std::log(100.0)), 688);
    // x_of takes natural logarithms, not ages: ln 1 lies midway, at 40 + 648 / 2 = 364.
    EXPECT_EQ(s.x_of(std::log(1.0)), 364);  // halfway over four decades
    EXPECT_EQ(s.y_of(Ymax), 49);
    EXPECT_EQ(s.y_of(Ymin), 315);
    // 50 % failed: (1.9326 + 0.366513) * 266 / 8.8399 + 49 = 118.18
    EXPECT_EQ(s.y_of(std::log(-std::log(0.5))), 118);
    EXPECT_EQ(s.decade_lines, 4);
    EXPECT_EQ(make_sheet(9, 14, 0, 2.5f).decade_lines, 2) << "halves to the even neighbour";
}

// Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. Columns count from 1,
// and a pixel on a multiple of the cell width belongs to the column on its left: 9 is in column 1,
// 10 in column 2.
TEST(Sheet, PixelHelpers) {
    EXPECT_EQ(nearest(2.5), 2);
    EXPECT_EQ(nearest(3.5), 4);
    EXPECT_EQ(nearest(-1.5), -2);
    EXPECT_EQ(column_centre(38, 8), 300);
    EXPECT_EQ(row_centre(1, 14), 7);
    EXPECT_EQ(column_of_pixel(40, 9), 5);
    EXPECT_EQ(column_of_pixel(9, 9), 1);
    EXPECT_EQ(column_of_pixel(10, 9), 2);
}

TEST(Sheet, DecadeAndStartLabels) {
    struct Case {
        int exponent;
        const char* under_line;
        const char* at_start;
        int start_column;
    };
    // Exponent 4 is the one row where the two labels differ.
    const Case cases[] = {
        {-5, " .00001", " .00001", 2},
        {-4, " .00010", " .00010", 2},
        {-1, " .10000", " .10000", 2},
        {0, " 1", " 1", 4},
        {1, " 10", " 10", 4},
        {3, " 1000", " 1000", 3},
        {4, " 10000", "10K", 2},
        {5, "100K", "100K", 2},
        {6, "1M", "1M", 1},
        {7, "10M", "10M", 1},
        {8, "100M", "100M", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decade_label(c.exponent), c.under_line) << c.exponent;
        EXPECT_EQ(start_label(c.exponent), c.at_start) << c.exponent;
        EXPECT_EQ(start_label_column(c.exponent), c.start_column) << c.exponent;
    }
}

// End points in pixels, worked out by hand from the formulas, on a sheet from 1 to 1000.
TEST(Sheet, LineEndsAtTheProbabilityLimitsOrTheSideEdges) {
    // The line is y = a + b * ln(x). Ends may lie outside the frame: with a = 2.5 and b = 1 the
    // left edge is already above the top, at pixel 32, and the top is met at -13.
    struct Case {
        const char* what;
        double a, b;
        int h[4], c[4];  // x1, y1, x2, y2 on "H" and on "C"
    };
    const double ln30 = std::log(30.0);
    const Case cases[] = {
        {"enters at the left edge, leaves at 99.9 %",
         -2 * ln30,
         2,
         {40, 312, 450, 49},
         {36, 178, 400, 28}},
        {"from 0.1 % to 99.9 %", -4 * ln30, 4, {197, 315, 404, 49}, {176, 180, 360, 28}},
        {"above 99.9 % at the left edge", 2.5, 1, {40, 32, -13, 49}, {36, 18, -11, 28}},
        {"below 0.1 % at the right edge", -11, 0.5, {808, 315, 688, 334}, {719, 180, 612, 191}},
    };
    for (const Case& c : cases) {
        for (bool colour : {false, true}) {
            const Sheet s = colour ? make_sheet(8, 8, 0, 3) : make_sheet(9, 14, 0, 3);
            const LineEnds e = line_ends(s, static_cast<float>(c.a), static_cast<float>(c.b));
            const int* want = colour ? c.c : c.h;
            EXPECT_EQ(s.x_of(e.x1), want[0]) << c.what << (colour ? " C" : " H");
            EXPECT_EQ(s.y_of(e.y1), want[1]) << c.what << (colour ? " C" : " H");
            EXPECT_EQ(s.x_of(e.x2), want[2]) << c.what << (colour ? " C" : " H");
            EXPECT_EQ(s.y_of(e.y2), want[3]) << c.what << (colour ? " C" : " H");
        }
    }
}

}  // namespace
}  // namespace lifeplot
