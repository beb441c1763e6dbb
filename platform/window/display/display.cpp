#include "display.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "keys.h"
#include "protocol.h"

namespace pc::window {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int blink_ms = 267;        // the adapter's cursor: 16 frames on, 16 off at 60 Hz
constexpr int close_grace_ms = 500;  // time a program has to leave after Esc
constexpr int min_window_w = 320, min_window_h = 240;

// What the reader thread hands to the main thread.
struct Inbox {
    std::mutex lock;
    std::optional<Frame> frame;
    std::optional<std::string> title;
    int hellos = 0;  // programs that have connected (one per program start)
    bool closed = false;
};

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void take_message(Inbox& inbox, const Message& m) {
    std::lock_guard<std::mutex> hold(inbox.lock);
    if (m.type == 'F') {
        if (auto f = decode_frame(m.payload)) inbox.frame = std::move(*f);
    } else if (m.type == 'T') {
        inbox.title = m.payload;
    } else if (m.type == 'H') {
        ++inbox.hellos;
        inbox.title = m.payload;
    }
}

void read_messages(int fd, Inbox& inbox, Uint32 event_type) {
    MessageReader reader;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reader.add(std::string_view(buf, static_cast<std::size_t>(n)));
        bool any = false;
        while (auto m = reader.next()) {
            take_message(inbox, *m);
            any = true;
        }
        if (reader.broken()) break;
        if (any) {
            SDL_Event e{};
            e.type = event_type;
            SDL_PushEvent(&e);
        }
    }
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.closed = true;
    }
    SDL_Event e{};
    e.type = event_type;
    SDL_PushEvent(&e);
}

void send_key(int fd, const std::string& key) {
    if (!key.empty()) write_all(fd, encode('K', key));
}

// A close of the window is Esc for the program; if the program is still there and has not handed
// over when the grace time is up, the window asks before ending it.
bool confirm_end(SDL_Window* window, const std::string& title) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "End"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Go on"},
    };
    const std::string text = title + "\n\nThe program did not end on Esc. End it now?";
    const SDL_MessageBoxData box{
        SDL_MESSAGEBOX_WARNING, window, "End the program?", text.c_str(), 2, buttons, nullptr};
    int chosen = 1;
    // Where no box can be shown the user's second wish to close stands.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return true;
    return chosen == 1;
}

struct Display {
    int fd = -1;
    int grace_ms = close_grace_ms;
    Inbox inbox;
    Uint32 event_type = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Frame frame;
    std::string title = "TALVEX";
    bool cursor_on = true;
    Clock::time_point next_blink = Clock::now();
    std::optional<Clock::time_point> close_deadline;
    int hellos_at_close = 0;
};

void open_window(Display& d) {
    SDL_Rect bounds{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        bounds = {0, 0, 1280, 1024};
    const Scale s = best_scale(d.frame.width, d.frame.height, bounds.w * 9 / 10, bounds.h * 9 / 10);
    d.window = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                d.frame.width * s.x, d.frame.height * s.y, SDL_WINDOW_RESIZABLE);
    if (d.window == nullptr) {
        std::fprintf(stderr, "TALVEX window: cannot open the window: %s\n", SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(d.window, min_window_w, min_window_h);
    // SDL's software renderer: the picture is a few hundred thousand pixels scaled by whole
    // numbers, which it draws in a few milliseconds, and the window then needs no OpenGL driver
    // (which has to recreate the window for its context and starts a thread per core).
    d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    SDL_StartTextInput();
}

void show(Display& d) {
    if (d.renderer == nullptr) return;
    draw_frame(d.renderer, d.texture, d.frame, d.cursor_on);
    SDL_RenderPresent(d.renderer);
}

// Takes what the reader thread left; false when the programs have gone.
bool take_inbox(Display& d) {
    std::optional<Frame> frame;
    std::optional<std::string> title;
    bool closed = false;
    {
        std::lock_guard<std::mutex> hold(d.inbox.lock);
        frame.swap(d.inbox.frame);
        title.swap(d.inbox.title);
        closed = d.inbox.closed;
    }
    if (title) {
        d.title = *title;
        if (d.window != nullptr) SDL_SetWindowTitle(d.window, d.title.c_str());
    }
    if (frame) {
        d.frame = std::move(*frame);
        if (d.window == nullptr) open_window(d);
        d.cursor_on = true;
        d.next_blink = Clock::now() + std::chrono::milliseconds(blink_ms);
        show(d);
    }
    return !closed;
}

// The programs counted before Esc is typed: a program that leaves on Esc and the next one's
// hello may come back before this thread goes on.
void on_close_request(Display& d) {
    {
        std::lock_guard<std::mutex> hold(d.inbox.lock);
        d.hellos_at_close = d.inbox.hellos;
    }
    d.close_deadline = Clock::now() + std::chrono::milliseconds(d.grace_ms);
    send_key(d.fd, std::string(1, '\x1b'));
}

void check_close(Display& d) {
    if (!d.close_deadline || Clock::now() < *d.close_deadline) return;
    d.close_deadline.reset();
    int hellos = 0;
    {
        std::lock_guard<std::mutex> hold(d.inbox.lock);
        hellos = d.inbox.hellos;
    }
    if (hellos != d.hellos_at_close) return;  // the program handed over: the suite goes on
    if (confirm_end(d.window, d.title)) write_all(d.fd, encode('Q', ""));
}

void on_event(Display& d, const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            send_key(d.fd, pc_key(e.key.keysym.sym, e.key.keysym.mod));
            break;
        case SDL_TEXTINPUT: {
            // The text already has the case Shift gave it; only the desktop's Caps Lock is
            // taken back out.
            const bool desktop_caps = (SDL_GetModState() & KMOD_CAPS) != 0;
            for (const std::string& k : pc_text(e.text.text, desktop_caps)) send_key(d.fd, k);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                on_close_request(d);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED)
                show(d);
            break;
        case SDL_QUIT:
            on_close_request(d);
            break;
        default:
            break;
    }
}

int wait_ms(const Display& d) {
    auto until = d.next_blink;
    if (d.close_deadline && *d.close_deadline < until) until = *d.close_deadline;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::clamp<long long>(ms.count() + 1, 1, blink_ms));
}

void blink(Display& d) {
    if (Clock::now() < d.next_blink) return;
    d.next_blink = Clock::now() + std::chrono::milliseconds(blink_ms);
    if (!d.frame.cursor) return;
    d.cursor_on = !d.cursor_on;
    show(d);
}

}  // namespace

void choose_video_driver() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
    // The display the user has, and no other: SDL would otherwise go on to its offscreen driver
    // when the X server does not answer at once, and show the window nowhere.
    const char* driver = std::getenv("DISPLAY") != nullptr           ? "x11"
                         : std::getenv("WAYLAND_DISPLAY") != nullptr ? "wayland"
                                                                     : "offscreen";
    ::setenv("SDL_VIDEODRIVER", driver, 1);
}

void draw_frame(SDL_Renderer* renderer, SDL_Texture*& texture, const Frame& frame, bool cursor_on) {
    int w = 0, h = 0;
    if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (texture == nullptr || w != frame.width || h != frame.height) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame.width, frame.height);
        if (texture == nullptr) return;
    }
    std::array<Uint32, 16> rgb{};
    for (std::size_t i = 0; i < 16; ++i) {
        const Rgb c = frame.palette[i];
        rgb[i] = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < frame.height; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<char*>(pixels) + y * pitch);
            const auto* in = &frame.pixels[static_cast<std::size_t>(y * frame.width)];
            for (int x = 0; x < frame.width; ++x) row[x] = rgb[in[x] & 15];
        }
        SDL_UnlockTexture(texture);
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const Scale s = best_scale(frame.width, frame.height, out_w, out_h);
    const SDL_Rect dest{(out_w - frame.width * s.x) / 2, (out_h - frame.height * s.y) / 2,
                        frame.width * s.x, frame.height * s.y};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    if (frame.cursor && cursor_on) {
        const Rgb c = frame.palette[frame.cursor_colour & 15];
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        const SDL_Rect r{dest.x + frame.cursor_x * s.x, dest.y + frame.cursor_y * s.y,
                         frame.cursor_w * s.x, frame.cursor_h * s.y};
        SDL_RenderFillRect(renderer, &r);
    }
}

int run_display(int fd, int grace_ms) {
    choose_video_driver();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The window's own surface, not one made through OpenGL (see open_window).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A busy display server may not take the connection at once: a few tries, then a message.
    bool ready = false;
    for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
        ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!ready) {
        std::fprintf(stderr, "TALVEX window: %s\n", SDL_GetError());
        return 1;
    }
    Display d;
    d.fd = fd;
    d.grace_ms = grace_ms;
    d.event_type = SDL_RegisterEvents(1);
    std::thread reader(read_messages, fd, std::ref(d.inbox), d.event_type);
    bool running = true;
    while (running) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, wait_ms(d)) != 0) {
            do {
                if (e.type == d.event_type)
                    running = take_inbox(d) && running;
                else
                    on_event(d, e);
            } while (SDL_PollEvent(&e) != 0);
        }
        blink(d);
        check_close(d);
    }
    ::shutdown(fd, SHUT_RDWR);
    reader.join();
    if (d.texture != nullptr) SDL_DestroyTexture(d.texture);
    if (d.renderer != nullptr) SDL_DestroyRenderer(d.renderer);
    if (d.window != nullptr) SDL_DestroyWindow(d.window);
    SDL_Quit();
    return 0;
}

}  // namespace pc::window
