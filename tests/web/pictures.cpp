/*
 * Makes the picture a screen should have and compares a screenshot with it. `headless_picture`
 * gives the wanted pixels unscaled, `png_of` decodes the shot, and `scaled_differences` finds for
 * each pixel of the shot the one it was enlarged from. Images hold three bytes a pixel, row after
 * row.
 */
#include "pictures.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include "pc/fonts.h"
#include "pc/screen.h"
#include "support/run_program.h"
#include "support/transcript.h"

namespace webtest {

support::Image headless_picture(const std::string& screen, const std::string& dir) {
    const std::string image = support::image_of(screen);
    if (!image.empty()) return support::read_png(dir + "/" + image);
    // Row 1 sets the width for all 25 rows: 80 characters give 640 pixels, 40 give 320. No row may
    // be shorter, as each is indexed up to `cols`.
    const int cols = static_cast<int>(support::row_of(screen, 1).size());
    support::Image p;
    p.width = cols * 8;
    p.height = 200;
    p.rgb.resize(static_cast<std::size_t>(p.width * p.height * 3));
    const pc::Font& font = pc::shared_fonts().font8();
    for (int row = 1; row <= 25; ++row) {
        const std::u32string text = support::row_of(screen, row);
        for (int col = 1; col <= cols; ++col) {
            int ch = pc::unicode_to_cp437(text[static_cast<std::size_t>(col - 1)]);
            // A character without a place in code page 437 is drawn as a blank.
            if (ch < 0) ch = ' ';
            // Two hex digits, foreground then background: "71" is colour 7 on colour 1.
            const std::string hex = support::colour_of(screen, row, col);
            const int fg = std::stoi(hex.substr(0, 1), nullptr, 16);
            const int bg = std::stoi(hex.substr(1, 1), nullptr, 16);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // The top bit of a font row is the leftmost pixel.
                    const bool on =
                        (font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] &
                         (0x80u >> x)) != 0;
                    const pc::Rgb c = pc::pc_colours()[static_cast<std::size_t>(on ? fg : bg)];
                    // At width 640, row 2, column 3 starts at (8 x 640 + 16) x 3 = 15408.
                    const auto at = static_cast<std::size_t>(
                        (((row - 1) * 8 + y) * p.width + (col - 1) * 8 + x) * 3);
                    p.rgb[at] = c.r;
                    p.rgb[at + 1] = c.g;
                    p.rgb[at + 2] = c.b;
                }
        }
    }
    return p;
}

int scaled_differences(const support::Image& shot, const support::Image& want) {
    // The zero checks on `want` come before the remainders, which would divide by zero.
    if (want.width == 0 || want.height == 0 || shot.width % want.width != 0 ||
        shot.height % want.height != 0 || shot.width == 0)
        return -1;
    const int sx = shot.width / want.width, sy = shot.height / want.height;
    int wrong = 0, min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const auto s = static_cast<std::size_t>((y * shot.width + x) * 3);
            // A 1280 x 800 shot of a 640 x 200 picture has sx 2 and sy 4, so its pixel (5, 9) is
            // compared with (2, 2).
            const auto w = static_cast<std::size_t>(((y / sy) * want.width + x / sx) * 3);
            if (std::equal(&shot.rgb[s], &shot.rgb[s] + 3, &want.rgb[w])) continue;
            ++wrong;
            min_x = std::min(min_x, x / sx), max_x = std::max(max_x, x / sx);
            min_y = std::min(min_y, y / sy), max_y = std::max(max_y, y / sy);
        }
    // The bounds are in unscaled pixels; dividing by 8 gives cells. Differences over x 16 to 23
    // and y 8 to 15 all lie in cell (2, 1) and count as the cursor.
    const bool one_cell = wrong > 0 && min_x / 8 == max_x / 8 && min_y / 8 == max_y / 8;
    return one_cell ? 0 : wrong;
}

support::Image png_of(const std::string& bytes) {
    char name[] = "/tmp/talvex-web-shot-XXXXXX";
    // `mkstemp` creates the file and fills its name in; only the name is needed, as the PNG reader
    // takes a path.
    const int fd = ::mkstemp(name);
    if (fd < 0) return {};
    ::close(fd);
    support::write_file(name, bytes);
    support::Image image = support::read_png(name);
    std::remove(name);
    return image;
}

}  // namespace webtest
