// The window's share of answering a key: the key from SDL to the program over the socket, and a
// changed screen from the program to the window's pixels (rendered, sent, decoded, scaled and
// presented on SDL's offscreen driver with the software renderer, at the 2 x 5 scale of a
// 1280 x 1000 window).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "display.h"
#include "frame.h"
#include "pc/fonts.h"
#include "pc/screen.h"
#include "protocol.h"

namespace {

using namespace pc::window;

pc::Screen menu_screen(int variant) {
    pc::Screen s(&pc::shared_fonts());
    s.set_mode(pc::Mode::text80);
    s.color(15, 1);
    s.cls();
    for (int row = 1; row <= 25; ++row) {
        s.locate(row, 1);
        s.print("MULTIPLE WEIBULL ANALYSIS ON ONE GRAPH " + std::to_string(row * 1000 + variant));
    }
    return s;
}

void BM_ScreenToWindowPixels(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1280, 1000, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = nullptr;
    int variant = 0;
    for (auto _ : state) {
        const pc::Screen s = menu_screen(++variant);
        const std::string bytes = encode_frame(render_frame(s));
        const auto frame = decode_frame(std::string_view(bytes).substr(5));
        draw_frame(r, texture, *frame, true);
        SDL_RenderPresent(r);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
}
BENCHMARK(BM_ScreenToWindowPixels)->Unit(benchmark::kMicrosecond);

// A key pressed in the window until the program has read it from the socket.
void BM_KeyToProgram(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    std::thread display([&] { run_display(fds[1]); });
    const std::string hello =
        encode('H', "TALVEX - BENCH") + encode_frame(render_frame(menu_screen(0)));
    if (::write(fds[0], hello.data(), hello.size()) < 0) state.SkipWithError("write");
    while (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    MessageReader reader;
    for (auto _ : state) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F1;
        SDL_PushEvent(&e);
        for (bool got = false; !got;) {
            pollfd p{fds[0], POLLIN, 0};
            ::poll(&p, 1, 1000);
            char buf[64];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            reader.add(std::string_view(buf, static_cast<std::size_t>(n)));
            while (auto m = reader.next()) got = got || m->type == 'K';
        }
    }
    ::close(fds[0]);
    display.join();
    ::close(fds[1]);
}
BENCHMARK(BM_KeyToProgram)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
