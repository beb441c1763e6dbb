// Weibull probability paper: the geometry of the sheet (frame pixels, age and probability
// scales), its labels and the end points of a line, and drawing all of it through pc::Screen.
//
// Flow of one graph: draw_paper (frame, grid, ticks, labels, age lines) → for each study
// draw_points, draw_legend and draw_line → the theoretical line with draw_line.
#pragma once

#include <string>
#include <vector>

namespace pc {
class Screen;
}
namespace tvx {
struct Estimate;
}

namespace lifeplot {

inline constexpr double Ymin = -6.9073;  // 0.1 % failed
inline constexpr double Ymax = 1.9326;   // 99.9 % failed

struct Sheet {
    int cell_w = 9, cell_h = 14;
    int xL = 0, xR = 0, yT = 0, yB = 0;
    int start_exponent = 0;  // ScaleStart = 10^start_exponent
    float decades = 1;       // DecadeCount as entered
    double ln_start = 0, ln_end = 0;
    int decade_lines = 1;  // D

    // Pixel of an age-scale value u (natural logarithm) and of a Weibull value w.
    double x_exact(double u) const;
    double y_exact(double w) const;
    int x_of(double u) const;
    int y_of(double w) const;
};

// The sheet for a display's character cell and the set-up's scale.
Sheet make_sheet(int cell_w, int cell_h, int start_exponent, float decades);

// Nearest whole number, halves to the even neighbour.
int nearest(double v);
int column_centre(int column, int cell_w);
int row_centre(int row, int cell_h);
int column_of_pixel(int x, int cell_w);

// The plain label of 10^exponent: a blank, then the digits (" 1000"), or for values below 1 a
// point and five decimals (" .00100").
std::string plain_label(int exponent);
// The label under a decade line (10^5 "100K", 10^6 "1M", 10^7 "10M", 10^8 "100M").
std::string decade_label(int exponent);
// The label of the scale start at the left edge: 10^4 "10K", 10^5 "100K", 10^6 "1M",
// 10^7 "10M"; the plain label otherwise.
std::string start_label(int exponent);
// Its column, taken from the plain label: 5 - (length / 2), at least 1.
int start_label_column(int exponent);

struct LineEnds {
    double x1, y1, x2, y2;  // x in ln age, y in Weibull values
};
// Where a fitted line meets the sheet: at 0.1 % and 99.9 %, or at the side edges when it
// leaves the frame there (the side-edge points may lie above or below the frame).
LineEnds line_ends(const Sheet& sheet, float a, float b);

// The 26 fractions of the dotted probability grid and the four tick fractions.
const std::vector<double>& grid_fractions();
const std::vector<double>& tick_fractions();

// Drawing, colour 1 (white) on the cleared graphics screen.
void draw_paper(pc::Screen& screen, const Sheet& sheet, const std::string& units);
void draw_marker(pc::Screen& screen, int plot, int x, int y);
void draw_points(pc::Screen& screen, const Sheet& sheet, int plot, const tvx::Estimate& e);
void draw_legend(pc::Screen& screen, const Sheet& sheet, int plot, const std::string& part_number,
                 int study_position);
void draw_line(pc::Screen& screen, const Sheet& sheet, float a, float b);

}  // namespace lifeplot
