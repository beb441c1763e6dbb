// Code page 437 fonts and the code page 437 <-> Unicode tables.
//
// The fonts come from the console fonts of the console-data package (PSF1, gzip): code page 865
// is code page 437 except at 0x9B, 0x9D and 0xAF, whose 437 glyphs (cent, yen, right guillemet)
// are taken from the code page 850 font of the same size at 0xBD, 0xBE and 0xAF.
#include "pc/fonts.h"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "pc/encoding.h"

namespace pc {
namespace {

constexpr int psf1_magic0 = 0x36, psf1_magic1 = 0x04;

// Reads a gzip-compressed PSF1 font of `height`-pixel glyphs; at least 256 glyphs.
std::vector<std::uint8_t> read_psf1(const std::string& path, int height) {
    const std::string missing =
        "cannot read the font file " + path + " (install the Debian package console-data)";
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error(missing);
    std::vector<std::uint8_t> data(4 + 512 * static_cast<std::size_t>(height));
    const int got = gzread(file, data.data(), static_cast<unsigned>(data.size()));
    gzclose(file);
    if (got < 0) throw std::runtime_error(missing);
    const std::size_t glyph_bytes = 256 * static_cast<std::size_t>(height);
    if (static_cast<std::size_t>(got) < 4 + glyph_bytes || data[0] != psf1_magic0 ||
        data[1] != psf1_magic1 || data[3] != height)
        throw std::runtime_error("the font file " + path + " is not a PSF1 font with " +
                                 std::to_string(height) + "-pixel glyphs");
    return {data.begin() + 4, data.begin() + 4 + static_cast<std::ptrdiff_t>(glyph_bytes)};
}

void copy_glyph(Font& font, int ch, const std::vector<std::uint8_t>& glyphs, int from) {
    for (int y = 0; y < font.height; ++y) {
        font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] =
            glyphs[static_cast<std::size_t>(from * font.height + y)];
    }
}

Font load_font(const std::string& dir, int height) {
    const std::string size = "8x" + std::to_string(height);
    const auto cp865 = read_psf1(dir + "/cp865-" + size + ".psf.gz", height);
    const auto cp850 = read_psf1(dir + "/cp850-" + size + ".psf.gz", height);
    Font font;
    font.height = height;
    for (int ch = 0; ch < 256; ++ch) copy_glyph(font, ch, cp865, ch);
    copy_glyph(font, 0x9B, cp850, 0xBD);
    copy_glyph(font, 0x9D, cp850, 0xBE);
    copy_glyph(font, 0xAF, cp850, 0xAF);
    return font;
}

// The screen form of every code page 437 byte; 0 and 255 show as blanks.
constexpr char16_t cp437_table[257] =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    u" !\"#$%&'()*+,-./0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
static_assert(sizeof(cp437_table) / sizeof(char16_t) == 257);

}  // namespace

Fonts Fonts::load(const std::string& dir) {
    Fonts fonts;
    fonts.font8_ = load_font(dir, 8);
    fonts.font14_ = load_font(dir, 14);
    return fonts;
}

const Fonts& shared_fonts() {
    static const Fonts fonts = Fonts::load();
    return fonts;
}

char32_t cp437_to_unicode(std::uint8_t ch) {
    return cp437_table[ch];
}

std::string cp437_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
    return out;
}

// ASCII maps to itself (control codes included, as the keyboard sends them); the screen forms
// of 1-31 and 127 and the characters of 128-254 map back to their bytes; a no-break space is 255.
int unicode_to_cp437(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u == 0xA0) return 255;
    for (int ch = 1; ch < 255; ++ch) {
        if (ch >= 32 && ch < 127) continue;
        if (cp437_table[ch] == u) return ch;
    }
    return -1;
}

}  // namespace pc
