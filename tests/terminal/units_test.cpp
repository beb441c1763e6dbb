// The terminal backend's pure parts: key decoding, colours, glyphs, braille, painting, images.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "colours.h"
#include "images.h"
#include "key_decoder.h"
#include "painter.h"
#include "screen_model.h"
#include "view.h"

namespace pc::term {
namespace {

std::string ext(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

// Feeds `bytes` at time 0 and lets the Esc wait run out.
std::vector<std::string> decode(std::string_view bytes) {
    KeyDecoder d;
    std::vector<std::string> keys = d.feed(bytes, 0);
    for (std::string& k : d.timeout(KeyDecoder::esc_wait_ms)) keys.push_back(k);
    return keys;
}

struct KeyCase {
    std::string bytes;
    std::string key;
};

// Every sequence of the measured key table (and keypad Enter and Shift-Tab), written out
// independently of the decoder's table.
const std::vector<KeyCase> measured_keys = {
    {"\x1bOP", ext(59)},     {"\x1bOQ", ext(60)},   {"\x1bOR", ext(61)},   {"\x1bOS", ext(62)},
    {"\x1b[11~", ext(59)},   {"\x1b[12~", ext(60)}, {"\x1b[13~", ext(61)}, {"\x1b[14~", ext(62)},
    {"\x1b[[A", ext(59)},    {"\x1b[[B", ext(60)},  {"\x1b[[C", ext(61)},  {"\x1b[[D", ext(62)},
    {"\x1b[15~", ext(63)},   {"\x1b[[E", ext(63)},  {"\x1b[17~", ext(64)}, {"\x1b[18~", ext(65)},
    {"\x1b[19~", ext(66)},   {"\x1b[20~", ext(67)}, {"\x1b[21~", ext(68)}, {"\x1b[1~", ext(71)},
    {"\x1b[7~", ext(71)},    {"\x1b[H", ext(71)},   {"\x1bOH", ext(71)},   {"\x1b[A", ext(72)},
    {"\x1b[B", ext(80)},     {"\x1bOA", ext(72)},   {"\x1bOB", ext(80)},   {"\x1b[5~", ext(73)},
    {"\x1b[6~", ext(81)},    {"\x1b[D", ext(75)},   {"\x1b[C", ext(77)},   {"\x1bOD", ext(75)},
    {"\x1bOC", ext(77)},     {"\x1b[4~", ext(79)},  {"\x1b[8~", ext(79)},  {"\x1b[F", ext(79)},
    {"\x1bOF", ext(79)},     {"\x1b[2~", ext(82)},  {"\x1b[3~", ext(83)},  {"\x1b[1;5D", ext(115)},
    {"\x1b[1;5C", ext(116)}, {"\x1b[5D", ext(115)}, {"\x1b[5C", ext(116)}, {"\x1bO5D", ext(115)},
    {"\x1bO5C", ext(116)},   {"\x1bOd", ext(115)},  {"\x1bOc", ext(116)},  {"\x7f", "\x08"},
    {"\x08", "\x08"},        {"\r", "\r"},          {"\n", "\r"},          {"\x1b", "\x1b"},
    {"\x1bOM", "\r"},        {"\x1b[Z", ext(15)},
};

TEST(WrappedAtWords, BreaksBetweenWordsAtAnyWidth) {
    using Lines = std::vector<std::string>;
    const std::string request = "Please enlarge the terminal to at least 80 x 25 (it is 22 x 9).";
    struct Case {
        int width;
        Lines lines;
    } cases[] = {
        {80, {request}},
        {22, {"Please enlarge the", "terminal to at least", "80 x 25 (it is 22 x", "9)."}},
        {8,
         {"Please", "enlarge", "the", "terminal", "to at", "least 80", "x 25 (it", "is 22 x",
          "9)."}},
        {5,
         {"Pleas", "e", "enlar", "ge", "the", "termi", "nal", "to at", "least", "80 x", "25", "(it",
          "is 22", "x 9)."}},
        {0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped_at_words(request, c.width), c.lines) << c.width;
    EXPECT_EQ(wrapped_at_words("  two   blanks ", 20), Lines{"two blanks"});
}

TEST(KeyDecoder, EveryMeasuredSequenceGivesItsPcCode) {
    for (const KeyCase& c : measured_keys) {
        EXPECT_EQ(decode(c.bytes), std::vector<std::string>{c.key})
            << testing::PrintToString(c.bytes);
    }
}

// Every key a key script can name can be typed on a terminal: some sequence of the decoding
// table gives it, or (an ordinary key) its own byte does.
TEST(KeyDecoder, EveryNamedKeyCanBeTyped) {
    for (const pc::NamedKey& named : pc::named_keys) {
        const std::vector<std::string> wanted{named.key.text()};
        bool typed = named.key.scan == 0 && decode(std::string(1, named.key.ch)) == wanted;
        for (const KeySequence& row : key_sequences) typed = typed || decode(row.bytes) == wanted;
        EXPECT_TRUE(typed) << named.name;
    }
}

// A terminal left in keypad application mode sends SS3 sequences for the keypad's keys; they
// still type the characters printed on the keys.
TEST(KeyDecoder, KeypadInApplicationModeTypesItsCharacters) {
    std::string bytes;
    for (char final : std::string("pqrstuvwxynkmjo")) bytes += std::string("\x1bO") + final;
    std::string typed;
    for (const std::string& k : decode(bytes)) typed += k;
    EXPECT_EQ(typed, "0123456789.+-*/");
}

TEST(KeyDecoder, SequencesArrivingTogetherOrInPiecesGiveTheSameKeys) {
    std::string all;
    std::vector<std::string> expected;
    for (const KeyCase& c : measured_keys) {
        if (c.bytes == "\x1b") continue;  // a lone Esc needs the pause
        all += c.bytes;
        expected.push_back(c.key);
    }
    EXPECT_EQ(decode(all), expected);

    KeyDecoder d;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::string& k : d.feed(all.substr(i, 1), static_cast<std::int64_t>(i)))
            keys.push_back(k);
    EXPECT_EQ(keys, expected);
}

TEST(KeyDecoder, LoneEscWaitsTwentyFiveMilliseconds) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b", 100).empty());
    EXPECT_TRUE(d.timeout(124).empty());
    EXPECT_EQ(d.timeout(125), std::vector<std::string>{"\x1b"});
    EXPECT_FALSE(d.pending());

    // The rest of a sequence within the wait makes it one key, not Esc and typed characters.
    EXPECT_TRUE(d.feed("\x1b", 200).empty());
    EXPECT_TRUE(d.timeout(210).empty());
    EXPECT_EQ(d.feed("[A", 220), std::vector<std::string>{ext(72)});

    // Two Esc presses: the first is complete as soon as the second begins.
    EXPECT_EQ(d.feed("\x1b\x1b", 300), std::vector<std::string>{"\x1b"});
    EXPECT_EQ(d.timeout(325), std::vector<std::string>{"\x1b"});
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    const std::vector<KeyCase> cases = {
        {"\x1b[99~x", "x"},   // unknown CSI key
        {"\x1b[1;3Ax", "x"},  // Alt-Up
        {"\x1b"
         "ax",
         "x"},                              // Alt-a
        {"\x1b[<0;5;5Mx", "x"},             // a mouse report
        {"\x1b]11;rgb:0/0/0\ax", "x"},      // an OSC answer
        {"\x1b[1;\x1b[Ax", ext(72) + "x"},  // broken off by the next sequence
    };
    for (const KeyCase& c : cases) {
        std::string joined;
        for (const std::string& k : decode(c.bytes)) joined += k;
        EXPECT_EQ(joined, c.key) << testing::PrintToString(c.bytes);
    }

    // An unfinished sequence is dropped when the wait runs out; what follows is typed.
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b[1;", 0).empty());
    EXPECT_TRUE(d.timeout(30).empty());
    EXPECT_EQ(d.feed("b", 40), std::vector<std::string>{"b"});

    // Endless parameters never grow the buffer without bound.
    EXPECT_TRUE(decode("\x1b[" + std::string(5000, '1')).empty());
}

TEST(KeyDecoder, TypedCharactersArriveAsCodePage437) {
    const std::vector<KeyCase> cases = {
        {"a", "a"},
        {"Z", "Z"},
        {"~", "~"},
        {"\t", "\t"},
        {"\x03", "\x03"},            // Ctrl-C, when it is not an interrupt
        {"\xc3\xa9", "\x82"},        // é
        {"\xc3\x9c", "\x9a"},        // Ü
        {"\xe2\x94\x80", "\xc4"},    // ─
        {"\xe2\x96\x88", "\xdb"},    // █
        {"\xc2\xb5", "\xe6"},        // µ
        {"\xe2\x82\xac", ""},        // € has no code page 437 form
        {"\xf0\x9f\x98\x80", ""},    // nor has an emoji
        {"\xff", ""},                // not UTF-8
        {"\xa9", ""},                // a stray continuation byte
        {"\xe9\r", "\r"},            // a Latin-1 byte does not hold back the key after it
        {"\xf0\x9f\x61", "a"},       // nor does a broken-off UTF-8 character
        {std::string(1, '\0'), ""},  // NUL would look like an extended key
    };
    for (const KeyCase& c : cases) {
        std::string joined;
        for (const std::string& k : decode(c.bytes)) joined += k;
        EXPECT_EQ(joined, c.key) << testing::PrintToString(c.bytes);
    }

    KeyDecoder d;
    EXPECT_TRUE(d.feed("\xe2\x94", 0).empty());
    EXPECT_EQ(d.feed("\x80", 1), std::vector<std::string>{"\xc4"});
}

TEST(KeyDecoder, TerminalAnswersAreRepliesNotKeys) {
    KeyDecoder d;
    auto keys = d.feed("\x1b_Gi=31;OK\x1b\\q\x1b[?62;4;6c", 0);
    EXPECT_EQ(keys, std::vector<std::string>{"q"});
    EXPECT_EQ(d.take_replies(), (std::vector<std::string>{"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;4;6c"}));
    EXPECT_TRUE(d.take_replies().empty());
}

TEST(Colours, PcColoursOnSixteenAnsiColours) {
    // PC IRGB against ANSI IBGR: blue and red, cyan and brown trade places.
    const std::map<int, std::string> foreground = {
        {0, "30"}, {1, "34"}, {2, "32"}, {3, "36"},  {4, "31"},  {5, "35"}, {6, "33"},
        {7, "37"}, {8, "90"}, {9, "94"}, {12, "91"}, {14, "93"}, {15, "97"}};
    for (const auto& [pc, ansi] : foreground)
        EXPECT_EQ(sgr(pc, 0, ColourLevel::ansi16), "\x1b[0;" + ansi + ";40m") << pc;
    EXPECT_EQ(sgr(7, 1, ColourLevel::ansi16), "\x1b[0;37;44m");
    EXPECT_EQ(sgr(7, 6, ColourLevel::ansi16), "\x1b[0;37;43m");
    // Eight backgrounds: a bright one shows as its dark colour, as on the PC's text screen.
    EXPECT_EQ(sgr(15, 12, ColourLevel::ansi16), "\x1b[0;97;41m");
    EXPECT_EQ(sgr(0, 14, ColourLevel::ansi16), "\x1b[0;30;43m");
    // Dark dots on a dark grey cell would vanish on black: they go on light grey instead.
    EXPECT_EQ(sgr(0, 8, ColourLevel::ansi16), "\x1b[0;30;47m");
    EXPECT_EQ(sgr(7, 15, ColourLevel::ansi16), "\x1b[0;37;40m");
}

TEST(Colours, PcColoursOnTheIndexedPalette) {
    EXPECT_EQ(sgr(6, 7, ColourLevel::indexed256), "\x1b[0;38;5;130;48;5;248m");
    EXPECT_EQ(sgr(14, 1, ColourLevel::indexed256), "\x1b[0;38;5;227;48;5;19m");
    // Bright backgrounds (a graphics screen's filled areas) keep their colour.
    EXPECT_EQ(sgr(0, 9, ColourLevel::indexed256), "\x1b[0;38;5;16;48;5;63m");
}

TEST(Colours, PcColoursExactlyOnDirectColour) {
    // Brown is AA5500, light blue 5555FF.
    EXPECT_EQ(sgr(6, 9, ColourLevel::direct), "\x1b[0;38;2;170;85;0;48;2;85;85;255m");
    EXPECT_EQ(sgr(15, 0, ColourLevel::direct), "\x1b[0;38;2;255;255;255;48;2;0;0;0m");
}

TEST(Colours, TerminalKindFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        bool usable;
        ColourLevel colours;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {{}, false, ColourLevel::ansi16, false},
        {{{"TERM", "dumb"}}, false, ColourLevel::ansi16, false},
        {{{"TERM", "linux"}, {"LANG", "en_US.UTF-8"}}, true, ColourLevel::ansi16, true},
        {{{"TERM", "xterm"}}, true, ColourLevel::ansi16, false},
        {{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, true, ColourLevel::direct, false},
        {{{"TERM", "xterm-256color"}, {"COLORTERM", "24bit"}}, true, ColourLevel::direct, false},
        {{{"TERM", "xterm"}, {"COLORTERM", "yes"}}, true, ColourLevel::indexed256, false},
        {{{"TERM", "tmux-256color"}, {"LC_CTYPE", "C.utf8"}}, true, ColourLevel::indexed256, true},
        {{{"TERM", "xterm-kitty"}}, true, ColourLevel::indexed256, false},
        {{{"TERM", "xterm"}, {"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}},
         true,
         ColourLevel::ansi16,
         false},
    };
    for (const Case& c : cases) {
        auto get = [&](const char* name) {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        TerminalKind k = terminal_kind(get);
        EXPECT_EQ(k.usable, c.usable) << testing::PrintToString(c.env);
        EXPECT_EQ(k.colours, c.colours) << testing::PrintToString(c.env);
        EXPECT_EQ(k.utf8, c.utf8) << testing::PrintToString(c.env);
        EXPECT_EQ(k.linux_console, get("TERM") == "linux") << testing::PrintToString(c.env);
    }
}

TEST(Glyphs, AsciiStandInsWithoutUtf8) {
    const std::map<int, char32_t> cases = {
        {'A', U'A'}, {' ', U' '}, {0, U' '},   {255, U' '}, {201, U'+'}, {187, U'+'},
        {197, U'+'}, {196, U'-'}, {205, U'-'}, {179, U'|'}, {186, U'|'}, {219, U'#'},
        {254, U'#'}, {177, U'#'}, {130, U'?'}, {26, U'?'},  {227, U'?'},
    };
    for (const auto& [ch, ascii] : cases)
        EXPECT_EQ(glyph(static_cast<std::uint8_t>(ch), false), ascii) << ch;
}

TEST(Glyphs, CodePage437AsUnicode) {
    const std::map<int, char32_t> cases = {{201, U'╔'}, {219, U'█'}, {254, U'■'}, {26, U'→'},
                                           {27, U'←'},  {127, U'⌂'}, {0, U' '},   {255, U' '}};
    for (const auto& [ch, u] : cases)
        EXPECT_EQ(glyph(static_cast<std::uint8_t>(ch), true), u) << ch;
}

// A framebuffer drawn from a text picture: '.' is 0, digits are pixel values.
std::vector<std::uint8_t> pixels_of(const std::vector<std::string>& picture) {
    std::vector<std::uint8_t> pixels;
    for (const std::string& row : picture)
        for (char c : row) pixels.push_back(static_cast<std::uint8_t>(c == '.' ? 0 : c - '0'));
    return pixels;
}

TEST(Braille, OnePixelFiguresKeepTheirDots) {
    struct Case {
        std::vector<std::string> picture;  // one 8 x 8 cell
        int dots;
    };
    const std::vector<Case> cases = {
        {{"........", "11111111", "........", "........", "........", "........", "........",
          "........"},
         0x01 | 0x08},
        {{"........", "........", "........", "........", "........", "22222222", "........",
          "........"},
         0x04 | 0x20},
        {{".....1..", ".....1..", ".....1..", ".....1..", ".....1..", ".....1..", ".....1..",
          ".....1.."},
         0x08 | 0x10 | 0x20 | 0x80},
        {{"........", "........", "........", "........", "........", "........", "........",
          ".......3"},
         0x80},
        {{"2.......", "........", "........", "........", "........", "........", "........",
          "......33"},
         0x01 | 0x80},
        {{"1.......", ".1......", "..1.....", "...1....", "....1...", ".....1..", "......1.",
          ".......1"},
         0x01 | 0x02 | 0x20 | 0x80},
        {{"........", "........", "........", "........", "........", "........", "........",
          "........"},
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell_dots(picture_dots(pixels_of(c.picture), 8, 8, 2, 4), 0, 0), c.dots)
            << testing::PrintToString(c.picture);
    EXPECT_EQ(braille_glyph(0x80 | 0x10, true), U'\u2890');
    EXPECT_EQ(braille_glyph(0x80, false), U'*');
    EXPECT_EQ(braille_glyph(0, true), U' ');
}

// A picture of `width` x `height` with dotted horizontal grid lines on the rows listed, solid
// vertical ones on the columns listed, and single pixels at `points`.
std::vector<std::uint8_t> grid_picture(int width, int height, const std::vector<int>& rows,
                                       const std::vector<int>& columns,
                                       const std::vector<std::pair<int, int>>& points = {}) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    auto set = [&](int x, int y) { pixels[static_cast<std::size_t>(y * width + x)] = 1; };
    for (int y : rows)
        for (int x = 0; x < width; x += 2) set(x, y);
    for (int x : columns)
        for (int y = 0; y < height; ++y) set(x, y);
    for (auto [x, y] : points) set(x, y);
    return pixels;
}

// Rows of dots as text: '#' on, '.' off.
std::vector<std::string> dot_rows(const Dots& dots) {
    std::vector<std::string> rows;
    for (int y = 0; y < dots.height; ++y) {
        std::string row;
        for (int x = 0; x < dots.width; ++x) row += dots.at(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Braille, GridLinesCloserThanADotStayApart) {
    // Grid lines on every second pixel row, two pixel rows a dot: a plain OR fills every dot;
    // thinned, every second dot row of them stays off, and a lone line keeps all its dots.
    Dots dense = picture_dots(grid_picture(32, 16, {0, 2, 4, 6, 8, 10}, {}), 32, 16, 16, 8);
    EXPECT_EQ(dot_rows(dense), (std::vector<std::string>{
                                   std::string(16, '#'), std::string(16, '.'), std::string(16, '#'),
                                   std::string(16, '.'), std::string(16, '#'), std::string(16, '.'),
                                   std::string(16, '.'), std::string(16, '.')}));
    Dots lone = picture_dots(grid_picture(32, 16, {9}, {}), 32, 16, 16, 8);
    EXPECT_EQ(dot_rows(lone)[4], std::string(16, '#'));
    // Vertical lines two pixels apart, four pixels a dot column: every second of the columns.
    Dots columns = picture_dots(grid_picture(32, 16, {}, {0, 2, 4, 6, 8, 10, 20}), 32, 16, 8, 16);
    EXPECT_EQ(dot_rows(columns)[7], "#.#..#..");
    // Figure pixels inside the dense grid keep their dots where the grid's are off: a marker of
    // one pixel and a short sloping line (shorter than a grid line).
    std::vector<std::pair<int, int>> figure = {{5, 3}, {20, 12}, {21, 13}, {22, 14}, {23, 15}};
    Dots marked =
        picture_dots(grid_picture(32, 16, {0, 2, 4, 6, 8, 10, 12, 14}, {}, figure), 32, 16, 16, 8);
    for (auto [x, y] : figure) EXPECT_TRUE(marked.at(x / 2, y / 2)) << x << "," << y;
    EXPECT_FALSE(marked.at(0, 1));
}

TEST(Braille, EnlargedPicturesSpreadPixelsOverDots) {
    // 4 x 2 pixels on 8 x 8 dots: each pixel two dots wide and four high; a lone pixel's dots
    // stay on, a grid line two dot rows thick is thinned to one.
    Dots dots = picture_dots(pixels_of({"1...", "...."}), 4, 2, 8, 8);
    EXPECT_EQ(dot_rows(dots)[0], "##......");
    EXPECT_EQ(dot_rows(dots)[3], "##......");
    EXPECT_EQ(dot_rows(dots)[4], "........");
    std::vector<std::uint8_t> line(32 * 2, 0);
    for (int x = 0; x < 32; ++x) line[static_cast<std::size_t>(x)] = 1;
    Dots thick = picture_dots(line, 32, 2, 32, 4);
    EXPECT_EQ(dot_rows(thick),
              (std::vector<std::string>{std::string(32, '#'), std::string(32, '.'),
                                        std::string(32, '.'), std::string(32, '.')}));
}

View blank_view() {
    View v;
    for (ViewCell& c : v.cells) c = {U' ', 7, 0};
    return v;
}

TEST(Painter, SendsOnlyTheCellsThatChanged) {
    Painter p(ColourLevel::ansi16);
    View v = blank_view();
    v.cursor_visible = true;
    v.cursor_row = 5;
    v.cursor_col = 10;
    std::string first = p.paint(v);
    EXPECT_TRUE(first.starts_with("\x1b[0m\x1b[H\x1b[0;37;40m     "));  // drawn over, not cleared
    EXPECT_EQ(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("\x1b[5;10H\x1b[3 q\x1b[?25h"), std::string::npos);
    EXPECT_EQ(p.paint(v), "");

    // Typing a character in an entry field: the cursor is already there and moves on by itself.
    v.at(5, 10).ch = U'X';
    v.cursor_col = 11;
    EXPECT_EQ(p.paint(v), "X");

    // A cell elsewhere in new colours, and the cursor back.
    v.at(20, 3) = {U'═', 14, 1};
    EXPECT_EQ(p.paint(v), "\x1b[20;3H\x1b[0;93;44m\xe2\x95\x90\x1b[5;11H");

    // After the last column the terminal's cursor position is not trusted.
    v.at(1, 80).ch = U'a';
    v.at(2, 1).ch = U'b';
    EXPECT_EQ(p.paint(v), "\x1b[1;80H\x1b[0;37;40ma\x1b[2;1Hb\x1b[5;11H");

    v.cursor_visible = false;
    EXPECT_EQ(p.paint(v), "\x1b[?25l");
    v.cursor_visible = true;
    v.cursor_shape = CursorShape::block;
    EXPECT_EQ(p.paint(v), "\x1b[1 q\x1b[?25h");

    // A short unchanged gap is written over, a long one jumped.
    for (int col : {1, 2, 3, 5, 20}) v.at(3, col).ch = U'k';
    EXPECT_EQ(p.paint(v), "\x1b[3;1Hkkk k\x1b[3;20Hk\x1b[5;11H");

    // A blank shows only its background: in another foreground it needs no new colours.
    v.at(8, 1) = {U' ', 12, 0};
    EXPECT_EQ(p.paint(v), "\x1b[8;1H \x1b[5;11H");

    p.invalidate();
    std::string again = p.paint(v);
    EXPECT_NE(again.find("\x1b[1 q"), std::string::npos);
    EXPECT_TRUE(again.starts_with("\x1b[0m\x1b[H\x1b[2J"));
    EXPECT_GT(again.size(), 80u * 25u);
}

// Whatever changes from one view to the next, the terminal fed the painter's bytes shows the
// view: characters, colours and the cursor, also with runs that invite bridging, the last
// column, and the repaints after `invalidate`.
TEST(Painter, TheTerminalShowsEveryViewAfterRandomChanges) {
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::u32string chars = U" aB═█⣿";
    for (int trial = 0; trial < 50; ++trial) {
        Painter painter(ColourLevel::indexed256);
        painter.set_terminal_size(100, 30);
        ScreenModel terminal(100, 30);
        View view;
        for (int step = 0; step < 40; ++step) {
            for (int change = pick(30); change > 0; --change) {
                int row = 1 + pick(view_rows), col = 1 + pick(view_columns);
                ViewCell cell{chars[static_cast<std::size_t>(pick(static_cast<int>(chars.size())))],
                              static_cast<std::uint8_t>(pick(16)),
                              static_cast<std::uint8_t>(pick(16))};
                int run = pick(3) == 0 ? 6 : 1;
                for (int c = col; c < col + run && c <= view_columns; ++c) view.at(row, c) = cell;
            }
            if (pick(10) == 0) painter.invalidate();
            view.cursor_visible = pick(2) == 0;
            view.cursor_row = 1 + pick(view_rows);
            view.cursor_col = 1 + pick(view_columns);
            terminal.feed(painter.paint(view));
            for (int row = 1; row <= view_rows; ++row) {
                for (int col = 1; col <= view_columns; ++col) {
                    const ViewCell& want = view.at(row, col);
                    const ScreenModel::Cell& have = terminal.cell(row, col);
                    bool same = have.ch == want.ch && have.bg == indexed_colours[want.bg] &&
                                (want.ch == U' ' || have.fg == indexed_colours[want.fg]);
                    ASSERT_TRUE(same) << "trial " << trial << ", step " << step << ": row " << row
                                      << ", column " << col;
                }
            }
            if (view.cursor_visible) {
                EXPECT_EQ(terminal.cursor_row(), view.cursor_row);
                EXPECT_EQ(terminal.cursor_col(), view.cursor_col);
            }
        }
    }
}

TEST(Painter, LinuxConsoleCursorShapes) {
    Painter p(ColourLevel::ansi16, CursorStyle::linux_console);
    View v = blank_view();
    v.cursor_visible = true;
    v.cursor_shape = CursorShape::block;
    std::string first = p.paint(v);
    EXPECT_NE(first.find("\x1b[?6c"), std::string::npos);
    EXPECT_EQ(first.find(" q"), std::string::npos);
    v.cursor_shape = CursorShape::underline;
    EXPECT_EQ(p.paint(v), "\x1b[?2c");
    EXPECT_EQ(cursor_reset(CursorStyle::linux_console), "\x1b[?0c");
    EXPECT_EQ(cursor_reset(CursorStyle::decscusr), "\x1b[0 q");
}

TEST(Images, Base64AndTmuxWrapping) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64(std::string_view("\xff\xfe\xfd\x00", 4)), "//79AA==");
    EXPECT_EQ(tmux_wrap("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
    EXPECT_EQ(image_query(true),
              "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\"
              "\x1bPtmux;\x1b\x1b[c\x1b\\\x1b[c");
}

TEST(Images, KittyImageInChunks) {
    std::string png(5000, 'p');  // 6668 base64 characters: two chunks
    std::string seq = kitty_image(png, false);
    EXPECT_TRUE(seq.starts_with("\x1b_Ga=T,f=100,i=1,q=2,c=80,r=25,C=1,m=1;"));
    EXPECT_TRUE(
        kitty_image(png, false, 160, 50).starts_with("\x1b_Ga=T,f=100,i=1,q=2,c=160,r=50,"));
    std::size_t second = seq.find("\x1b\\\x1b_Gm=0;");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(second, std::string("\x1b_Ga=T,f=100,i=1,q=2,c=80,r=25,C=1,m=1;").size() + 4096);
    EXPECT_TRUE(seq.ends_with("\x1b\\"));
    EXPECT_EQ(seq.size(), second + 2 + 7 + (6668 - 4096) + 2);
}

TEST(Images, ProtocolFromTheAnswers) {
    using R = std::vector<std::string>;
    EXPECT_EQ(protocol_from_replies(R{"\x1b_Gi=31;OK\x1b\\", "\x1b[?62;c"}), ImageProtocol::kitty);
    EXPECT_EQ(protocol_from_replies(R{"\x1b_Gi=31;ENOTSUPPORTED\x1b\\", "\x1b[?62;4;6c"}),
              ImageProtocol::sixel);
    EXPECT_EQ(protocol_from_replies(R{"\x1b[?62;4c"}), ImageProtocol::sixel);
    EXPECT_EQ(protocol_from_replies(R{"\x1b[?1;2c"}), ImageProtocol::none);
    EXPECT_EQ(protocol_from_replies(R{"\x1b[?64;22c"}), ImageProtocol::none);
    EXPECT_EQ(protocol_from_replies(R{}), ImageProtocol::none);
}

TEST(Images, SixelOfATinyImage) {
    const std::vector<Rgb> black_white = {{0, 0, 0}, {255, 255, 255}};
    // Column 0 all white, column 1 white only on top.
    IndexedImage two{2, 6, pixels_of({"11", "1.", "1.", "1.", "1.", "1."}), black_white};
    EXPECT_EQ(sixel(two), "\x1bP0;1;0q\"1;1;2;6#0;2;0;0;0#1;2;100;100;100#0?}$#1~@-\x1b\\");

    // Runs are counted; empty sixels at a row's end are left out; a second band follows "-".
    IndexedImage runs{5, 7,
                      pixels_of({"11111", ".....", ".....", ".....", ".....", ".....", "1...."}),
                      black_white};
    EXPECT_EQ(sixel(runs),
              "\x1bP0;1;0q\"1;1;5;7#0;2;0;0;0#1;2;100;100;100#0!5}$#1!5@-#0?!4@$#1@-\x1b\\");
}

TEST(Images, ScalingKeepsThePcProportions) {
    IndexedImage one{2, 1, {1, 2}, {}};
    IndexedImage big = scale(one, 4, 2);
    EXPECT_EQ(big.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 1, 1, 2, 2}));
    // Shrinking keeps a one-pixel line that sampling would skip.
    IndexedImage line{4, 2, {0, 1, 0, 0, 0, 1, 0, 0}, {}};
    EXPECT_EQ(scale(line, 2, 1).pixels, (std::vector<std::uint8_t>{1, 0}));
    ModeInfo cga{640, 200, 80, 25, 8, 8};
    ModeInfo herc{720, 348, 80, 25, 9, 14};
    EXPECT_EQ(sixel_size(cga, 0, 0), std::make_pair(640, 400));
    EXPECT_EQ(sixel_size(herc, 0, 0), std::make_pair(720, 522));
    EXPECT_EQ(sixel_size(cga, 10, 20), std::make_pair(800, 500));
    EXPECT_EQ(sixel_size(cga, 10, 20, 2), std::make_pair(1600, 1000));
    EXPECT_EQ(sixel_size(herc, 0, 0, 3), std::make_pair(2160, 1566));
}

}  // namespace
}  // namespace pc::term
