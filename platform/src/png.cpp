// PNG images of the screen: palette images with the fewest bits per pixel the mode needs.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "pc/fonts.h"
#include "pc/printer.h"
#include "pc/screen.h"

namespace pc {
namespace {

constexpr int text_page_width = 720, text_page_height = 350;
constexpr int text_cell_height = 14;

std::string encode(int width, int height, const std::vector<std::uint8_t>& indices,
                   const std::vector<Rgb>& palette) {
    std::vector<png_byte> colormap;
    for (const Rgb& c : palette) colormap.insert(colormap.end(), {c.r, c.g, c.b});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colormap.data()))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0,
                                   colormap.data()))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    out.resize(size);
    return out;
}

// The text screen as the monochrome adapter's page: 9-pixel cells of the 8 x 14 font, the line
// characters 192-223 extended into the ninth column; 40-column text in cells twice as wide.
std::vector<std::uint8_t> render_text(const Screen& screen) {
    const Font& font = shared_fonts().font14();
    const ModeInfo& info = screen.info();
    const int scale = info.columns == 40 ? 2 : 1;
    std::vector<std::uint8_t> page(static_cast<std::size_t>(text_page_width * text_page_height));
    for (int row = 1; row <= info.rows; ++row) {
        for (int col = 1; col <= info.columns; ++col) {
            const Cell c = screen.cell(row, col);
            const bool extend = c.ch >= 192 && c.ch <= 223;
            for (int y = 0; y < text_cell_height; ++y) {
                const unsigned bits = font.rows[c.ch][static_cast<std::size_t>(y)];
                auto* out = &page[static_cast<std::size_t>(
                    ((row - 1) * text_cell_height + y) * text_page_width + (col - 1) * 9 * scale)];
                for (int x = 0; x < 9 * scale; ++x) {
                    const int fx = x / scale;
                    const unsigned mask = fx < 8 ? (0x80u >> fx) : (extend ? 0x01u : 0u);
                    out[x] = (bits & mask) != 0 ? c.fg : c.bg;
                }
            }
        }
    }
    return page;
}

}  // namespace

std::string screen_png(const Screen& screen) {
    const ModeInfo& info = screen.info();
    std::vector<Rgb> palette;
    if (!is_graphics(screen.mode())) {
        palette.assign(pc_colours().begin(), pc_colours().end());
        return encode(text_page_width, text_page_height, render_text(screen), palette);
    }
    const int colours = screen.mode() == Mode::cga320 ? 4 : 2;
    for (int v = 0; v < colours; ++v)
        palette.push_back(screen.pixel_rgb(static_cast<std::uint8_t>(v)));
    return encode(info.width_px, info.height_px, screen.framebuffer(), palette);
}

}  // namespace pc
