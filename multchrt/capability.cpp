// The capability summary of one panel: the tolerance lines (LS and US), the process spread as six
// one-sigma boxes around the mean, the mean bar, and the figures under the picture. Values are
// placed with lo (the LS, or mean - 3 sigma) at 0 and hi (the US, or mean + 3 sigma) at 1.
#include <algorithm>
#include <cmath>

#include "multchrt.h"
#include "pc/screen.h"
#include "tvx/format.h"
#include "tvx/print_at.h"

namespace multchrt {
namespace {

constexpr int default_colour = 1;

struct Scale {
    float lo, hi;
    double y(float v) const {
        return (static_cast<double>(v) - lo) / (static_cast<double>(hi) - lo);
    }
    // No picture where hi and lo coincide (sigma 0 and no limit set) or are not numbers.
    bool drawable() const { return std::isfinite(hi - lo) && hi != lo; }
};

void picture(pc::Screen& screen, const Scale& scale, bool has_ls, bool has_us, float mean,
             float sigma) {
    if (has_ls) screen.line(1, 0, 25, 0, default_colour);
    if (has_us) screen.line(1, 1, 25, 1, default_colour);
    for (int k = 1; k <= 6; ++k) {
        const double y1 = std::clamp(scale.y(mean + static_cast<float>(k - 4) * sigma), -0.5, 1.5);
        const double y2 = std::clamp(scale.y(mean + static_cast<float>(k - 3) * sigma), -0.5, 1.5);
        screen.box(8, y1, 17, y2, default_colour, pc::BoxFill::outline);
    }
    const double ym = scale.y(mean);
    if (ym > -0.5 && ym < 1.5)
        screen.box(6, ym - 0.015, 19, ym + 0.015, default_colour, pc::BoxFill::filled);
}

void figure(pc::Screen& screen, int row, int col, const std::string& label, const std::string& tmpl,
            float value) {
    tvx::print_at(screen, row, col, tvx::format_template(label + tmpl, {double(value)}));
}

}  // namespace

void CapabilityPanel(pc::Screen& screen, tvx::CellSize cell, float LS, float US, float mean,
                     float sigma, int slot, const std::string& name, const std::string& tmpl) {
    const bool has_ls = !tvx::is_not_set(LS), has_us = !tvx::is_not_set(US);
    const Scale scale{has_ls ? LS : mean - 3 * sigma, has_us ? US : mean + 3 * sigma};
    ChartArea(screen, cell, slot, 3);
    if (scale.drawable()) picture(screen, scale, has_ls, has_us, mean, sigma);
    screen.reset_window();
    screen.reset_viewport();

    const int c = panel_column(slot);
    tvx::print_at(screen, 17, c, "CHAR: " + name.substr(0, 12));
    if (has_ls) {
        figure(screen, 18, c, "LS    : ", tmpl, LS);
        tvx::print_at(screen, 13, c + 1, "LS");
    }
    if (has_us) {
        figure(screen, 19, c, "US    : ", tmpl, US);
        tvx::print_at(screen, 5, c + 1, "US");
    }
    figure(screen, 20, c, "X BAR : ", tvx::one_more_decimal(tmpl), mean);
    figure(screen, 21, c, "SIGMA : ", tvx::SigmaTemplate(sigma, 8), sigma);
}

}  // namespace multchrt
