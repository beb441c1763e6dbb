// The web display's pure parts: the token and origin rules, request targets, the page's text
// messages, the keys of the browser as the PC's codes, and the frame updates.
#include <gtest/gtest.h>

#include "browser_keys.h"
#include "pc/keys.h"
#include "rules.h"
#include "update.h"

namespace web = pc::web;

TEST(WebRules, TokenMatchesOnlyItself) {
    const std::string token = web::make_token();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, web::make_token());
    EXPECT_TRUE(web::token_matches(token, token));
    std::string last = token;
    // The replacement is '0' unless the character already is '0', and '1' then, so the changed
    // copy differs from the token whatever make_token returned.
    last.back() = last.back() == '0' ? '1' : '0';
    std::string first = token;
    first.front() = first.front() == '0' ? '1' : '0';
    // A change at either end, one character too few, one too many, and nothing at all: a
    // comparison that stopped early or looked at the common prefix alone would accept some of
    // these.
    for (const std::string& wrong : {last, first, token.substr(1), token + "0", std::string()})
        EXPECT_FALSE(web::token_matches(wrong, token)) << wrong;
    EXPECT_FALSE(web::token_matches("", ""));  // no token is no token
}

TEST(WebRules, OriginMustBeThePagesOwn) {
    struct Case {
        const char* origin;
        const char* host;
        bool same;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8700", "127.0.0.1:8700", true},
        {"https://talvex.example.org", "talvex.example.org", true},  // behind a TLS proxy
        {"http://LOCALHOST:8700", "localhost:8700", true},
        {"http://127.0.0.1:8701", "127.0.0.1:8700", false},
        {"http://evil.example:8700", "127.0.0.1:8700", false},
        {"http://127.0.0.1:8700.evil.example", "127.0.0.1:8700", false},
        {"null", "127.0.0.1:8700", false},
        {"", "127.0.0.1:8700", false},
        {"file://", "", false},
        {"ws://127.0.0.1:8700", "127.0.0.1:8700", false},
        {"http://127.0.0.1:8700/", "127.0.0.1:8700", false},
    };
    for (const Case& c : cases) EXPECT_EQ(web::same_origin(c.origin, c.host), c.same) << c.origin;
}

TEST(WebRules, TargetsAreSplitAndDecoded) {
    auto t = web::parse_target("/job/3/job-0001.png?token=ab%2Fc&x=1+2&flag");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->path, "/job/3/job-0001.png");
    EXPECT_EQ(t->query["token"], "ab/c");
    EXPECT_EQ(t->query["x"], "1 2");
    // count() and not [], because [] would insert the name and so hide that it was absent.
    EXPECT_EQ(t->query.count("flag"), 1u);
    EXPECT_EQ(web::parse_target("/%2e%2e/etc")->path, "/../etc");  // decoded, then never a file
    // A target has to begin with a slash, and a percent sign needs two hex digits after it, in the
    // query as much as in the path.
    for (const char* bad : {"", "relative", "http://host/", "/a%2", "/a%zz", "/?token=%"})
        EXPECT_FALSE(web::parse_target(bad)) << bad;
}

TEST(WebRules, TextForThePage) {
    EXPECT_EQ(web::json_string("TALVEX - LIFEPLOT \"a\\b\"\n"),
              "\"TALVEX - LIFEPLOT \\\"a\\\\b\\\"\\u000a\"");
    // The two bytes of a valid UTF-8 letter pass through unchanged, while FF, which cannot occur
    // in UTF-8, becomes the escape of the replacement character, so the result stays valid text.
    EXPECT_EQ(web::json_string("caf\xC3\xA9 \xFF."), "\"caf\xC3\xA9 \\ufffd.\"");
    EXPECT_EQ(web::html_escape("<a href=\"x\">&</a>"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    for (const char* name : {"job-0001.png", "job-12345.png"})
        EXPECT_TRUE(web::is_job_picture(name));
    // The number may have more than four digits but not none, and the whole name has to match, so
    // nothing may stand before "job-" or after ".png".
    for (const char* name : {"job-0001.prn", "job-.png", "job-00a1.png", "../job-0001.png",
                             "job-0001.png/..", "xjob-0001.png"})
        EXPECT_FALSE(web::is_job_picture(name)) << name;
}

TEST(WebKeys, BrowserKeysAsThePcsCodes) {
    using web::mod::alt;
    using web::mod::alt_graph;
    using web::mod::ctrl;
    using web::mod::meta;
    using web::mod::shift;
    namespace key = pc::key;
    struct Case {
        const char* key;
        unsigned modifiers;
        std::string code;
    };
    // An empty code means that the press gives the PC nothing. Ctrl with a letter gives the
    // letter's place in the alphabet in either case: c is 3 and Z is 26, which is 0x1a.
    const Case cases[] = {
        {"F1", 0, pc::extended(key::f1)},
        {"F10", shift, pc::extended(key::f10)},
        {"F11", 0, ""},  // not a key of the PC's keyboard
        {"ArrowUp", 0, pc::extended(key::up)},
        {"ArrowLeft", 0, pc::extended(key::left)},
        {"ArrowLeft", ctrl, pc::extended(key::ctrl_left)},
        {"ArrowRight", ctrl, pc::extended(key::ctrl_right)},
        {"PageUp", 0, pc::extended(key::pgup)},
        {"PageDown", 0, pc::extended(key::pgdn)},
        {"Home", 0, pc::extended(key::home)},
        {"End", 0, pc::extended(key::end)},
        {"Insert", 0, pc::extended(key::ins)},
        {"Delete", 0, pc::extended(key::del)},
        {"Enter", 0, "\r"},
        {"Escape", 0, "\x1b"},
        {"Tab", 0, "\t"},
        {"Backspace", 0, "\b"},
        {"a", 0, "a"},
        {"A", shift, "A"},
        {"A", 0, "a"},      // the desktop's Caps Lock: the machine applies its own
        {"a", shift, "A"},  // Shift with the desktop's Caps Lock
        {"7", 0, "7"},      // a keypad digit with Num Lock on, or the top row
        {"<", 0, "<"},
        {" ", 0, " "},
        {"\xC3\xA9", 0, "\x82"},             // é in code page 437
        {"\xC2\xBD", 0, "\xAB"},             // ½
        {"@", ctrl | alt | alt_graph, "@"},  // AltGr on a desktop that adds Ctrl and Alt
        {"\xE2\x82\xAC", 0, ""},             // € has no byte on the PC
        {"c", ctrl, "\x03"},
        {"Z", ctrl | shift, "\x1a"},
        {"1", ctrl, ""},
        {"x", alt, ""},
        {"c", meta, ""},
        {"ArrowUp", alt, ""},
        {"Unidentified", 0, ""},
        {"ab", 0, ""},
    };
    for (const Case& c : cases) {
        // Each case goes through the page's text form, so ("a", 0) becomes "K0 a". Parsing must
        // succeed even where the expected code is empty: "ab" is a well-formed message, and it is
        // pc_key that finds no code for it.
        const auto k = web::parse_key_message("K" + std::to_string(c.modifiers) + " " + c.key);
        ASSERT_TRUE(k) << c.key;
        EXPECT_EQ(web::pc_key(*k), c.code) << c.key << " with " << c.modifiers;
    }
}

TEST(WebKeys, MalformedMessagesAreNoKeys) {
    for (const char* m : {"", "K", "K0", "K0 ", "K ", "Kx a", "K99 a", "X0 a", "K-1 a", "K1a a"})
        EXPECT_FALSE(web::parse_key_message(m)) << m;
    // The form is right here; the 40 characters of the name are what gets it refused.
    EXPECT_FALSE(web::parse_key_message("K0 " + std::string(40, 'a')));
    // The first space separates and the second is the key, whereas "K0 " above has nothing after
    // its separator.
    EXPECT_EQ(web::parse_key_message("K0  ")->key, " ");  // the space bar
}

namespace {

// A 16 x 4 frame drawn from text: '.' is 0, digits are their colour.
pc::window::Frame frame_of(const std::string& picture) {
    // The size is fixed and the picture is not checked against it, so a caller has to pass 64
    // cells; newlines do not count.
    pc::window::Frame f;
    f.width = 16;
    f.height = 4;
    for (char c : picture)
        if (c != '\n') f.pixels.push_back(c == '.' ? 0 : static_cast<std::uint8_t>(c - '0'));
    return f;
}

}  // namespace

TEST(WebUpdates, OnlyTheChangedRectangleIsSent) {
    const auto before = frame_of(
        "................\n"
        "................\n"
        "................\n"
        "................\n");
    const auto after = frame_of(
        "................\n"
        "...1............\n"
        "..........2.....\n"
        "................\n");
    // The changes lie at (3,1) and (10,2), so the rectangle spans columns 3 to 10, 8 wide, and
    // rows 1 to 2.
    const web::Rect r = web::changed_rect(before, after);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(r.h, 2);
    const std::string update = web::encode_update(&before, after);
    // 71 bytes of header, then one byte for each of the 8 x 2 pixels, row by row.
    ASSERT_EQ(update.size(), 71u + 16u);
    EXPECT_EQ(update[0], 'F');
    // The length is given because a string built from the literal alone would end at its first
    // zero byte.
    EXPECT_EQ(update.substr(71, 8), std::string("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(update.substr(79, 8), std::string("\0\0\0\0\0\0\0\x02", 8));

    EXPECT_EQ(web::encode_update(&after, after).size(), 71u);  // the cursor or palette only
    EXPECT_EQ(web::encode_update(nullptr, after).size(), 71u + 64u);
    // 8 x 8 is 64 pixels, as many as 16 x 4, so comparing the pixel counts would miss the change
    // of mode.
    auto wider = after;
    wider.width = 8;
    wider.height = 8;
    EXPECT_EQ(web::encode_update(&after, wider).size(), 71u + 64u);  // another mode: whole
}

TEST(WebUpdates, HeaderCarriesSizePaletteAndCursor) {
    auto f = frame_of(std::string(64, '.'));
    // The palette starts at byte 13 with three bytes a colour, so colour 15 is at 13 + 45 = 58 to
    // 60, right before the cursor flag at 61.
    f.palette[15] = {1, 2, 3};
    f.cursor = true;
    // Over 255 on purpose, so that both bytes matter: 300 is 44 + 1 * 256, sent low byte first.
    f.cursor_x = 300;
    f.cursor_y = 2;
    f.cursor_w = 8;
    f.cursor_h = 1;
    f.cursor_colour = 14;
    const std::string u = web::encode_update(nullptr, f);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(u[at]); };
    EXPECT_EQ(byte(1), 16);
    EXPECT_EQ(byte(3), 4);
    EXPECT_EQ(byte(13 + 45), 1);
    EXPECT_EQ(byte(13 + 47), 3);
    EXPECT_EQ(byte(61), 1);
    EXPECT_EQ(byte(62) | (byte(63) << 8), 300);
    EXPECT_EQ(byte(70), 14);
}
