// The window backend's parts that need no display: the scale, the frame the program sends, the
// messages on the socket, the keys, and drawing a frame (on SDL's offscreen driver).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "display.h"
#include "frame.h"
#include "keys.h"
#include "pc/fonts.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "protocol.h"

// SDL loads system libraries (the message bus, the device manager) that keep allocations until
// the process ends and are unloaded by SDL_Quit, so the leak checker cannot even name them. These
// tests start SDL in-process; the program side of the window (no SDL) is checked in every other
// test binary.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace pc::window {
namespace {

TEST(WindowScale, WholeNumbersPerAxisNearestTheMonitorsFourToThree) {
    struct Case {
        int w, h, area_w, area_h, sx, sy;
    } cases[] = {
        {640, 200, 1280, 1000, 2, 5},   // the colour adapter's pixels, 1.28 : 1
        {640, 200, 1920, 1080, 2, 5},   // a wider area gives no taller picture
        {640, 200, 3200, 2400, 5, 12},  // exactly 4 : 3
        {720, 348, 1600, 1200, 2, 3},   // the monochrome adapter
        {320, 200, 1280, 1000, 4, 5},   // four-colour mode
        {640, 200, 640, 200, 1, 1},     // no room to scale
        {720, 348, 800, 600, 1, 1},     // too small for 4 : 3: the truest picture that fits
        {640, 200, 100, 100, 1, 1},     // smaller than the picture: still 1 x 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " +
                     std::to_string(c.area_w) + "x" + std::to_string(c.area_h));
        const Scale s = best_scale(c.w, c.h, c.area_w, c.area_h);
        EXPECT_EQ(s.x, c.sx);
        EXPECT_EQ(s.y, c.sy);
    }
}

Screen text_screen() {
    Screen s(&shared_fonts());
    s.set_mode(Mode::text80);
    s.color(14, 1);
    s.locate(2, 3);
    s.print("A");
    s.set_cursor_shape(6, 7);
    return s;
}

TEST(WindowFrame, TextCellsInTheColourAdaptersEightByEightFont) {
    Screen s = text_screen();
    const Frame f = render_frame(s);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 200);
    const Font& font = shared_fonts().font8();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = (font.rows['A'][static_cast<std::size_t>(y)] & (0x80u >> x)) != 0;
            EXPECT_EQ(f.pixels[static_cast<std::size_t>((8 + y) * 640 + 16 + x)], on ? 14 : 1)
                << x << "," << y;
        }
    EXPECT_EQ(f.palette[14].r, pc_colours()[14].r);
    // The cursor stands after the A, on scan lines 6 and 7, in that cell's colour.
    EXPECT_TRUE(f.cursor);
    EXPECT_EQ(f.cursor_x, 24);
    EXPECT_EQ(f.cursor_y, 8 + 6);
    EXPECT_EQ(f.cursor_w, 8);
    EXPECT_EQ(f.cursor_h, 2);
    s.show_cursor(false);
    EXPECT_FALSE(render_frame(s).cursor);
}

TEST(WindowFrame, FortyColumnsAndGraphicsModes) {
    Screen s(&shared_fonts());
    s.set_mode(Mode::text40);
    EXPECT_EQ(render_frame(s).width, 320);
    s.set_mode(Mode::cga320);
    s.set_background(1);
    s.pset(5, 6, 2);
    Frame f = render_frame(s);
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.pixels[6 * 320 + 5], 2);
    EXPECT_FALSE(f.cursor);
    for (int v = 0; v < 4; ++v) {
        const Rgb want = s.pixel_rgb(static_cast<std::uint8_t>(v));
        EXPECT_EQ(f.palette[static_cast<std::size_t>(v)].g, want.g);
    }
    s.set_mode(Mode::herc720);
    EXPECT_EQ(render_frame(s).height, 348);
}

TEST(WindowProtocol, FramesAndKeysSurviveTheStreamInAnyPieces) {
    Screen s = text_screen();
    const Frame f = render_frame(s);
    const std::string bytes =
        encode_frame(f) + encode('K', std::string{'\0', 59}) + encode('Q', "");
    MessageReader reader;
    std::vector<Message> got;
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        reader.add(std::string_view(bytes).substr(at, 7));
        while (auto m = reader.next()) got.push_back(*m);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].type, 'F');
    auto back = decode_frame(got[0].payload);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == f);
    EXPECT_EQ(got[1].payload, std::string({'\0', 59}));
    EXPECT_EQ(got[2].type, 'Q');
}

TEST(WindowProtocol, BrokenStreamsAndFramesAreRefused) {
    MessageReader reader;
    reader.add(std::string("F\xff\xff\xff\x7f", 5));  // a payload of 2 GB
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_TRUE(reader.broken());
    std::string payload = encode_frame(render_frame(text_screen())).substr(5);
    EXPECT_FALSE(decode_frame(payload.substr(0, payload.size() - 1)).has_value());
    EXPECT_FALSE(decode_frame("").has_value());
}

TEST(WindowKeys, ExtendedAndControlKeys) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        std::string key;
    } cases[] = {
        {SDLK_F1, 0, extended(59)},
        {SDLK_F10, 0, extended(68)},
        {SDLK_UP, 0, extended(72)},
        {SDLK_DOWN, 0, extended(80)},
        {SDLK_LEFT, 0, extended(75)},
        {SDLK_RIGHT, 0, extended(77)},
        {SDLK_LEFT, KMOD_LCTRL, extended(115)},
        {SDLK_RIGHT, KMOD_RCTRL, extended(116)},
        {SDLK_PAGEUP, 0, extended(73)},
        {SDLK_PAGEDOWN, 0, extended(81)},
        {SDLK_HOME, 0, extended(71)},
        {SDLK_END, 0, extended(79)},
        {SDLK_INSERT, 0, extended(82)},
        {SDLK_DELETE, 0, extended(83)},
        {SDLK_RETURN, 0, "\r"},
        {SDLK_KP_ENTER, KMOD_NUM, "\r"},
        {SDLK_ESCAPE, 0, "\x1b"},
        {SDLK_TAB, 0, "\t"},
        {SDLK_BACKSPACE, 0, "\b"},
        {SDLK_KP_8, 0, extended(72)},
        {SDLK_KP_8, KMOD_NUM, ""},  // Num Lock on: the digit comes as text
        {SDLK_a, 0, ""},            // letters come as text
        {SDLK_F11, 0, ""},          // the PC's programs know no F11
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        EXPECT_EQ(pc_key(c.sym, c.mod), c.key);
    }
}

TEST(WindowKeys, TypedTextInTheCaseShiftGivesAsCodePage437) {
    using Keys = std::vector<std::string>;
    EXPECT_EQ(pc_text("a", false), Keys{"a"});
    EXPECT_EQ(pc_text("A", false), Keys{"A"});  // Shift
    // The desktop's Caps Lock made "W" of a w typed without Shift, and "w" of one with Shift:
    // the machine's own Caps Lock rule decides, from Shift alone.
    EXPECT_EQ(pc_text("W", true), Keys{"w"});
    EXPECT_EQ(pc_text("w", true), Keys{"W"});
    EXPECT_EQ(pc_text("1<", true), (Keys{"1", "<"}));
    EXPECT_EQ(pc_text("\xc3\xa9", false), Keys{"\x82"});  // é
    EXPECT_EQ(pc_text("\xe2\x82\xac", false), Keys{});    // the euro sign has no byte
}

// Drawing on SDL's offscreen driver: every output pixel is the frame's pixel it stands for.
TEST(WindowDrawing, FrameScaledAndCentredPixelForPixel) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 1300, 1010, 0);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    Frame f;
    f.width = 640;
    f.height = 200;
    f.palette = pc_colours();
    f.pixels.resize(640 * 200);
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
        f.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    SDL_Texture* texture = nullptr;
    draw_frame(r, texture, f, false);
    std::vector<Uint32> out(1300 * 1010);
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, out.data(), 1300 * 4), 0);
    int wrong = 0;
    for (int y = 0; y < 1010; ++y)
        for (int x = 0; x < 1300; ++x) {
            const int fx = (x - 10) / 2, fy = (y - 5) / 5;  // 2 x 5, centred in 1300 x 1010
            Rgb want{0, 0, 0};
            if (x >= 10 && y >= 5 && fx < 640 && fy < 200)
                want = f.palette[f.pixels[static_cast<std::size_t>(fy * 640 + fx)]];
            const Uint32 got = out[static_cast<std::size_t>(y * 1300 + x)];
            if (got != ((Uint32{want.r} << 16) | (Uint32{want.g} << 8) | want.b)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
}

}  // namespace
}  // namespace pc::window

namespace pc::window {
namespace {

// What the window process sends back within `ms` (or the first `enough` messages).
std::vector<Message> replies(int fd, int ms, std::size_t enough = 100) {
    MessageReader reader;
    std::vector<Message> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && got.size() < enough) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reader.add(std::string_view(buf, static_cast<std::size_t>(n)));
        while (auto m = reader.next()) got.push_back(*m);
    }
    return got;
}

struct DisplayOnOffscreen {
    int fds[2] = {-1, -1};
    std::thread display;
    explicit DisplayOnOffscreen(int grace_ms = close_grace_ms) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        display = std::thread([this, grace_ms] { run_display(fds[1], grace_ms); });
        const std::string hello =
            encode('H', "TALVEX - TEST") + encode_frame(render_frame(text_screen()));
        EXPECT_EQ(::write(fds[0], hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
        for (int i = 0; i < 100 && SDL_WasInit(SDL_INIT_VIDEO) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the window opens
    }
    ~DisplayOnOffscreen() {
        ::close(fds[0]);
        display.join();
        ::close(fds[1]);
    }
    static void close_window() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
};

TEST(WindowClosing, CloseIsEscThenTheWindowAsksBeforeEndingTheProgram) {
    DisplayOnOffscreen d;
    d.close_window();
    const std::vector<Message> got = replies(d.fds[0], 8000, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, 'K');
    EXPECT_EQ(got[0].payload, "\x1b");
    // The program stayed; no question can be shown on the offscreen driver, so the wish to
    // close stands and the program is told to end.
    EXPECT_EQ(got[1].type, 'Q');
}

TEST(WindowClosing, AProgramThatLeavesOnEscIsNotEnded) {
    DisplayOnOffscreen d(3000);  // time enough for the hand-over however busy the machine is
    d.close_window();
    std::vector<Message> got = replies(d.fds[0], 2000, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "\x1b");
    // Esc handed over to the next program of the suite, which says hello.
    const std::string hello = encode('H', "TALVEX - NEXT");
    ASSERT_EQ(::write(d.fds[0], hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
    const std::vector<Message> after = replies(d.fds[0], 3500);
    std::string types;
    for (const Message& m : after) types += m.type;
    EXPECT_EQ(types, "") << "the window must not end the program that handed over";
}

}  // namespace
}  // namespace pc::window
