// The capability picture of panel 1 on the 640 x 200 screen: where the six one-sigma boxes, the
// mean bar and the tolerance lines (LS and US) fall.
#include <gtest/gtest.h>

#include <cmath>

#include "multchrt.h"
#include "pc/fonts.h"
#include "pc/screen.h"

namespace {

// Chart area 3 of panel 1: pixels 16 to 159 across for x -1 to 26, 8 to 127 down for y 1.7
// to -0.7.
int px(double x) {
    return static_cast<int>(std::nearbyint(16 + (x + 1) * 143 / 27));
}
int py(double y) {
    return static_cast<int>(std::nearbyint(8 + (1.7 - y) * 119 / 2.4));
}

struct Picture {
    pc::Screen screen{&pc::shared_fonts()};
    Picture(float ls, float us, float mean, float sigma) {
        screen.set_mode(pc::Mode::cga640);
        multchrt::CapabilityPanel(screen, {8, 8}, ls, us, mean, sigma, 1, "BORE", "##.##");
    }
    // The rows lit in pixel column x between the area's top and bottom.
    std::vector<int> lit_rows(int x) const {
        std::vector<int> rows;
        for (int y = 8; y <= 127; ++y)
            if (screen.point(x, y) != 0) rows.push_back(y);
        return rows;
    }
};

std::vector<int> span(int from, int to) {
    std::vector<int> v;
    for (int y = from; y <= to; ++y) v.push_back(y);
    return v;
}

TEST(CapabilityPicture, BoxesMeanBarAndSpecificationLines) {
    const Picture p(9.5f, 10.5f, 10.0f, 0.1f);
    // The left edges of the boxes run from y 0.8 down to y 0.2, between the US line at 1 and
    // the LS line at 0.
    std::vector<int> edge_column = {py(1)};
    for (int y : span(py(0.8), py(0.2))) edge_column.push_back(y);
    edge_column.push_back(py(0));
    EXPECT_EQ(p.lit_rows(px(8)), edge_column);
    // Right of the boxes, inside the mean bar's reach: the lines at 1 and 0 and the bar at 0.5.
    std::vector<int> bar_column = {py(1)};
    for (int y : span(py(0.5 + 0.015), py(0.5 - 0.015))) bar_column.push_back(y);
    bar_column.push_back(py(0));
    EXPECT_EQ(p.lit_rows(px(18.5)), bar_column);
    // Beyond the bar only the tolerance lines.
    EXPECT_EQ(p.lit_rows(px(22)), (std::vector<int>{py(1), py(0)}));
    EXPECT_EQ(p.screen.cell(18, 3).ch, 'L');
}

TEST(CapabilityPicture, WithoutLimitsTheBoxesFillZeroToOne) {
    const float X = tvx::NotSetMarker;
    const Picture p(X, X, 10.0f, 0.1f);
    EXPECT_EQ(p.lit_rows(px(8)), span(py(1), py(0)));
    EXPECT_TRUE(p.lit_rows(px(22)).empty());  // no specification lines
    EXPECT_EQ(p.screen.cell(18, 3).ch, ' ');  // no LS or US rows
    EXPECT_EQ(p.screen.cell(20, 3).ch, 'X');
}

TEST(CapabilityPicture, AMeanFarOutsideHasNoBarAndSqueezedBoxes) {
    const Picture p(9.5f, 10.5f, 5.0f, 0.1f);
    EXPECT_EQ(p.lit_rows(px(8)), (std::vector<int>{py(1), py(0), py(-0.5)}));
    EXPECT_EQ(p.lit_rows(px(18.5)), (std::vector<int>{py(1), py(0)}));
}

}  // namespace
