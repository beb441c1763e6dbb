// PNG encoding of the screen, row by row: each source row (a framebuffer row, or one pixel row
// of the rendered text page) is packed straight into PNG bytes at the image's bit depth, each
// pixel repeated across its block, and the packed row is written once per pixel row of the
// block. No image-sized buffer is built and the image is encoded once. The libpng error path
// jumps back into write_image, which holds nothing that needs a destructor.
#include "pc/png.h"

#include <png.h>

#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <stdexcept>

#include "pc/fonts.h"
#include "pc/screen.h"

namespace pc {
namespace {

constexpr int text_page_width = 720, text_page_height = 350;
constexpr int text_cell_height = 14;

// The printed picture's size in the pHYs chunk: 8 by 6 inches, the monitor's 4 : 3.
constexpr double picture_width_m = 0.2032, picture_height_m = 0.1524;

// Speed over size: print jobs and transcript images are written often and are small either
// way. Rows are not filtered: the screen's rows compress well as they are, and deflate finds
// each repeated row of a block as one match one row back (measured fastest, about as small).
constexpr int compression_level = 1;

struct Image {
    int width, height;  // source pixels
    int depth;          // bits per pixel
    PixelScale scale;
    std::array<png_color, 16> palette;
    int colours;
};

bool same_colour(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The colour pixel value `value` of colour `shown` comes out in on paper.
Rgb on_paper(int value, Rgb shown) {
    const auto& pal = pc_colours();
    const Rgb white = pal[15], light_grey = pal[7], black = pal[0];
    if (value == 0) return white;
    if (same_colour(shown, white) || same_colour(shown, light_grey)) return black;
    return shown;
}

Image image_of(const Screen& screen, PngScale scale, PngColours colours) {
    Image image{};
    image.scale = scale == PngScale::monitor ? monitor_scale(screen) : PixelScale{1, 1};
    const bool text = !is_graphics(screen.mode());
    if (text) {
        image.width = text_page_width;
        image.height = text_page_height;
        image.depth = 4;
        image.colours = 16;
    } else {
        image.width = screen.info().width_px;
        image.height = screen.info().height_px;
        image.colours = screen.mode() == Mode::cga320 ? 4 : 2;
        image.depth = image.colours == 4 ? 2 : 1;
    }
    for (int v = 0; v < image.colours; ++v) {
        Rgb c = text ? pc_colours()[static_cast<std::size_t>(v)]
                     : screen.pixel_rgb(static_cast<std::uint8_t>(v));
        if (colours == PngColours::paper) c = on_paper(v, c);
        image.palette[static_cast<std::size_t>(v)] = {c.r, c.g, c.b};
    }
    return image;
}

// Four bits, each doubled: 0b1010 -> 0b11001100.
constexpr std::array<std::uint8_t, 16> doubled_bits = [] {
    std::array<std::uint8_t, 16> table{};
    for (unsigned v = 0; v < 16; ++v)
        for (int b = 0; b < 4; ++b)
            if ((v >> b) & 1u) table[v] = static_cast<std::uint8_t>(table[v] | (3u << (2 * b)));
    return table;
}();

// Pixel row `y` of the text screen as the monochrome adapter's page: 9-pixel cells of the 8 x 14
// font, the line characters 192-223 extended into the ninth column; 40-column text in cells
// twice as wide.
void render_text_row(const Screen& screen, const Font& font, int y, std::uint8_t* out) {
    const ModeInfo& info = screen.info();
    const int wide = info.columns == 40 ? 2 : 1;
    const int row = y / text_cell_height + 1;
    const auto line = static_cast<std::size_t>(y % text_cell_height);
    for (int col = 1; col <= info.columns; ++col) {
        const Cell c = screen.cell(row, col);
        const unsigned bits = font.rows[c.ch][line];
        const bool extend = c.ch >= 192 && c.ch <= 223;
        for (int x = 0; x < 9 * wide; ++x) {
            const int fx = x / wide;
            const unsigned mask = fx < 8 ? (0x80u >> fx) : (extend ? 0x01u : 0u);
            *out++ = (bits & mask) != 0 ? c.fg : c.bg;
        }
    }
}

// Packs `width` pixel values into PNG bytes of `depth` bits a pixel, each value `repeat` times.
// Two fast paths cover the images written most: one bit a pixel (eight values gathered into a
// byte at once, then each bit widened), and blocks that fill whole bytes (2 bits x 4, 4 x 2).
void pack_row(const std::uint8_t* values, int width, int depth, int repeat, std::uint8_t* out) {
    const unsigned mask = (1u << depth) - 1;
    std::array<std::uint32_t, 16> pattern{};  // a value repeated, as the bits it packs into
    for (unsigned v = 0; v <= mask; ++v)
        for (int r = 0; r < repeat; ++r) pattern[v] = (pattern[v] << depth) | v;
    const int pattern_bits = depth * repeat;
    int x = 0;
    if (pattern_bits == 8) {
        for (; x < width; ++x) *out++ = static_cast<std::uint8_t>(pattern[values[x] & mask]);
        return;
    }
    if (depth == 1 && repeat <= 2 && std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, values + x, 8);
            // Bit 0 of byte i moves to bit 63 - i: the first pixel becomes the top bit.
            const auto bits =
                static_cast<unsigned>(((eight & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
            if (repeat == 1) {
                *out++ = static_cast<std::uint8_t>(bits);
            } else {
                *out++ = doubled_bits[bits >> 4];
                *out++ = doubled_bits[bits & 15];
            }
        }
    }
    std::uint32_t pending = 0;
    int bits = 0;
    for (; x < width; ++x) {
        pending = (pending << pattern_bits) | pattern[values[x] & mask];
        bits += pattern_bits;
        while (bits >= 8) {
            bits -= 8;
            *out++ = static_cast<std::uint8_t>(pending >> bits);
        }
    }
    if (bits > 0) *out = static_cast<std::uint8_t>(pending << (8 - bits));
}

void write_bytes(png_structp png, png_bytep data, std::size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        out->append(reinterpret_cast<const char*>(data), size);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

[[noreturn]] void fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

struct Rows {
    const Screen& screen;
    const Font* font;                   // text modes only
    std::vector<std::uint8_t>& values;  // a row of the text page
    std::vector<std::uint8_t>& packed;
};

// The libpng calls of one image; false when libpng failed.
bool write_image(png_structp png, png_infop info, const Image& image, Rows& rows, bool scaled) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const int width = image.width * image.scale.x, height = image.height * image.scale.y;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 image.depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, image.palette.data(), image.colours);
    if (scaled)
        png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(width / picture_width_m)),
                     static_cast<png_uint_32>(std::lround(height / picture_height_m)),
                     PNG_RESOLUTION_METER);
    png_set_compression_level(png, compression_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const std::uint8_t* framebuffer = rows.screen.framebuffer().data();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* values = framebuffer + static_cast<std::size_t>(y) * image.width;
        if (rows.font != nullptr) {
            render_text_row(rows.screen, *rows.font, y, rows.values.data());
            values = rows.values.data();
        }
        pack_row(values, image.width, image.depth, image.scale.x, rows.packed.data());
        for (int r = 0; r < image.scale.y; ++r) png_write_row(png, rows.packed.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

PixelScale monitor_scale(const Screen& screen) {
    switch (screen.mode()) {
        case Mode::cga640:
            return {2, 5};
        case Mode::cga320:
            return {4, 5};
        default:  // 720 x 348, and the 720 x 350 text page
            return {2, 3};
    }
}

const std::string& PngEncoder::encode(const Screen& screen, PngScale scale, PngColours colours) {
    const Image image = image_of(screen, scale, colours);
    const bool text = !is_graphics(screen.mode());
    values_.resize(static_cast<std::size_t>(image.width));
    packed_.resize(static_cast<std::size_t>((image.width * image.scale.x * image.depth + 7) / 8));
    Rows rows{screen, text ? &shared_fonts().font14() : nullptr, values_, packed_};
    out_.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out_, write_bytes, flush_nothing);
        written = write_image(png, info, image, rows, scale == PngScale::monitor);
    }
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("PNG encoding failed");
    return out_;
}

std::string screen_png(const Screen& screen, PngScale scale, PngColours colours) {
    PngEncoder encoder;
    return encoder.encode(screen, scale, colours);
}

}  // namespace pc
