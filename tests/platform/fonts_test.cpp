// Code page 437: the Unicode table both ways, and the fonts built from the console fonts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "pc/fonts.h"

namespace {

TEST(Cp437, ScreenFormsOfEveryKindOfByte) {
    struct Case {
        int byte;
        char32_t unicode;
    };
    for (const Case& c :
         {Case{0, U' '},     Case{1, U'☺'},    Case{7, U'•'},    Case{13, U'♪'},   Case{24, U'↑'},
          Case{26, U'→'},    Case{27, U'←'},   Case{31, U'▼'},   Case{32, U' '},   Case{'A', U'A'},
          Case{'\\', U'\\'}, Case{127, U'⌂'},  Case{128, U'Ç'},  Case{0x9B, U'¢'}, Case{0x9D, U'¥'},
          Case{0x9E, U'₧'},  Case{0xAF, U'»'}, Case{0xB3, U'│'}, Case{0xC9, U'╔'}, Case{0xCD, U'═'},
          Case{0xDB, U'█'},  Case{0xE1, U'ß'}, Case{0xE6, U'µ'}, Case{0xEC, U'∞'}, Case{0xF9, U'∙'},
          Case{0xFA, U'·'},  Case{0xFC, U'ⁿ'}, Case{0xFE, U'■'}, Case{255, U' '}}) {
        EXPECT_EQ(pc::cp437_to_unicode(static_cast<std::uint8_t>(c.byte)), c.unicode) << c.byte;
    }
}

TEST(Cp437, EveryByteFrom1To254RoundTrips) {
    for (int ch = 1; ch < 255; ++ch) {
        EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(static_cast<std::uint8_t>(ch))), ch)
            << ch;
    }
    EXPECT_EQ(pc::unicode_to_cp437(U'\r'), 13);  // control codes typed on a keyboard stay
    EXPECT_EQ(pc::unicode_to_cp437(0xA0), 255);
    EXPECT_EQ(pc::unicode_to_cp437(U'€'), -1);
    EXPECT_EQ(pc::unicode_to_cp437(U'😀'), -1);
}

TEST(Cp437, Utf8OfAText) {
    EXPECT_EQ(pc::cp437_to_utf8(std::string("\xC9\xCD\xBB a\x1A\x00\xFF", 8)), "╔═╗ a→  ");
}

// A glyph as a string of its rows, to compare glyphs.
std::string rows_of(const pc::Font& font, int ch) {
    std::string out;
    for (int y = 0; y < font.height; ++y)
        out +=
            static_cast<char>(font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)]);
    return out;
}

TEST(Fonts, BothSizesLoadWithTheCodePage437Glyphs) {
    const pc::Fonts fonts = pc::Fonts::load();
    for (const pc::Font* font : {&fonts.font8(), &fonts.font14()}) {
        SCOPED_TRACE(font->height);
        EXPECT_EQ(rows_of(*font, ' '), std::string(static_cast<std::size_t>(font->height), '\0'));
        // The full block covers the whole cell.
        EXPECT_EQ(rows_of(*font, 0xDB),
                  std::string(static_cast<std::size_t>(font->height), '\xFF'));
        // The three patched glyphs differ from what code page 865 has there (o-slash, O-slash,
        // currency sign) and from each other.
        EXPECT_NE(rows_of(*font, 0x9B), rows_of(*font, 0x9D));
        EXPECT_NE(rows_of(*font, 0x9B), rows_of(*font, 0xAF));
        // Double and single frame lines are different glyphs.
        EXPECT_NE(rows_of(*font, 0xCD), rows_of(*font, 0xC4));
        EXPECT_NE(rows_of(*font, 0xBA), rows_of(*font, 0xB3));
    }
    EXPECT_EQ(fonts.font8().height, 8);
    EXPECT_EQ(fonts.font14().height, 14);
    EXPECT_EQ(&fonts.for_height(8), &fonts.font8());
    EXPECT_EQ(&fonts.for_height(14), &fonts.font14());
}

std::string picture_of(const pc::Font& font, int ch) {
    std::string out;
    for (int y = 0; y < font.height; ++y) {
        const unsigned bits = font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)];
        for (int x = 0; x < 8; ++x) out += (bits & (0x80u >> x)) != 0 ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Where code page 865 has o-slash, O-slash and the currency sign, code page 437 has these.
TEST(Fonts, CentYenAndGuillemetReplaceTheNordicLetters) {
    const pc::Fonts fonts = pc::Fonts::load();
    struct Case {
        int ch;
        const char* picture;
    };
    for (const Case& c :
         {Case{0x9B,
               "...##...\n...##...\n.######.\n##......\n##......\n.######.\n...##...\n...##...\n"},
          Case{0x9D,
               ".##..##.\n.##..##.\n..####..\n.######.\n...##...\n.######.\n...##...\n...##...\n"},
          Case{0xAF,
               "........\n##..##..\n.##..##.\n..##..##\n.##..##.\n##..##..\n........\n........"
               "\n"}}) {
        EXPECT_EQ(picture_of(fonts.font8(), c.ch), c.picture) << c.ch;
    }
}

TEST(Fonts, AMissingFontNamesTheFileAndThePackage) {
    try {
        pc::Fonts::load("/nonexistent-font-dir");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent-font-dir/cp865-8x8.psf.gz"), std::string::npos) << what;
        EXPECT_NE(what.find("console-data"), std::string::npos) << what;
    }
}

}  // namespace
