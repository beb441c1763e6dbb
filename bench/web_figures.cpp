// The web display's figures, measured on a live server on loopback with the demo installation:
//   - key in the page to updated canvas: keys typed into the page in headless Chromium, timed
//     by the page itself from its keydown to the drawing of the next picture, once with the
//     browser's frames paced as a display paces them and once without; and the same without
//     the browser, from a WebSocket client's key to its next update;
//   - bytes per changed screen: what TCP carries to the page per update (compressed, framed), for
//     a typed character, a hand-over to another program's screen and a Weibull graph;
//   - CPU of an idle session: the session's program and the server over a quiet interval;
//   - memory per session: the proportional set size of each session's program, and the
//     server's growth, with 20 sessions open.
// Usage: web_figures [IDLE_SECONDS]   (default 10)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

#include "devtools.h"
#include "web_client.h"

using namespace std::chrono_literals;

namespace {

// utime + stime of a process in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Proportional set size in KiB.
long pss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("Pss:")) return std::stol(line.substr(4));
    return 0;
}

void until_title(webtest::Session& s, const std::string& title, int* updates = nullptr) {
    while (auto m = s.read()) {
        if (m->binary && updates != nullptr) ++*updates;
        if (!m->binary && m->bytes.find(title) != std::string::npos) return;
    }
    std::cerr << "web_figures: the session ended waiting for " << title << "\n";
    std::exit(1);
}

// Reads updates until none comes for `quiet`.
int drain(webtest::Session& s, std::chrono::milliseconds quiet = 300ms) {
    int updates = 0;
    while (auto m = s.read(quiet))
        if (m->binary) ++updates;
    return updates;
}

// `paced`: Chromium as it runs, drawing at most one frame per display refresh (60 Hz); the
// update that answers a key then reaches the page with the browser's next frame, up to 16.7 ms
// later. Not paced: without the frame limit and vsync, so what is left is the way through the
// browser's network process, the server and the program.
void latency(const webtest::WebServer& server, bool paced) {
    const std::vector<std::string> unpaced{"--disable-frame-rate-limit", "--disable-gpu-vsync"};
    webtest::Browser browser(1300, 900, paced ? std::vector<std::string>{} : unpaced);
    if (!browser.ok()) {
        std::cout << "key to canvas: no Chromium\n";
        return;
    }
    browser.navigate(server.url);
    browser.wait_until("window.talvexPage && talvexPage.updates > 0");
    std::this_thread::sleep_for(500ms);
    constexpr int keys = 200;
    for (int i = 0; i < keys; ++i) {
        // The item number typed and taken back: each key changes the screen.
        browser.press(i % 2 == 0 ? "1" : "Backspace");
        browser.wait_until("talvexPage.keyToPicture.length >= " + std::to_string(i + 1), 5s);
    }
    std::vector<double> ms = browser.eval("talvexPage.keyToPicture").get<std::vector<double>>();
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    std::printf(
        "key to canvas (%zu keys, in the page, %s): median %.1f ms, 90th %.1f ms, max %.1f ms\n",
        ms.size(), paced ? "frames paced at 60 Hz" : "frames not paced", at(0.5), at(0.9),
        ms.back());
}

void bytes_per_screen(const webtest::WebServer& server) {
    auto s = webtest::Session::open(server.port, server.token);
    until_title(*s, "TALVEX - HUB-MAIN");
    drain(*s);
    std::uint64_t before = s->bytes_received();
    int updates = 0;
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        s->key(i % 2 == 0 ? "1" : "Backspace");
        if (auto m = s->read(); m && m->binary) {
            ++updates;
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                    .count());
        }
    }
    updates += drain(*s);
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        std::printf(
            "key to update at a WebSocket client (%zu keys): median %.1f ms, 90th %.1f ms\n",
            ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
    std::printf("bytes per changed screen, a typed character: %.0f (%d updates)\n",
                static_cast<double>(s->bytes_received() - before) / updates, updates);

    before = s->bytes_received();
    updates = 0;
    for (int i = 0; i < 20; ++i) {
        s->key("1");
        s->key("Enter");
        until_title(*s, "TALVEX - KX-MAN", &updates);
        s->key("2");
        until_title(*s, "TALVEX - HUB-MAIN", &updates);
    }
    updates += drain(*s);
    std::printf(
        "bytes per changed screen, a hand-over to another menu and back: %.0f (%d updates)\n",
        static_cast<double>(s->bytes_received() - before) / updates, updates);

    for (const char* k :
         {"2",     "Enter", "2", "Enter", "1", "Enter", "h",     "o",    "u",     "r",
          "s",     "Enter", "0", "Enter", "1", "0",     "Enter", "3",    "Enter", "n",
          "Enter", "F1",    "1", "Enter", "1", "Enter", "1",     "Enter"})
        s->key(k);
    until_title(*s, "TALVEX - LIFEPLOT");
    drain(*s, 1000ms);
    before = s->bytes_received();
    s->key("1");
    s->key("Enter");
    updates = drain(*s, 2000ms);
    std::printf(
        "bytes per changed screen, the set-up to a Weibull graph (640 x 200): %.0f (%d updates)\n",
        static_cast<double>(s->bytes_received() - before) / std::max(1, updates), updates);
}

void idle_and_memory(const webtest::WebServer& server, int idle_seconds) {
    std::vector<std::unique_ptr<webtest::Session>> sessions;
    const long server_before = pss_kib(server.pid);
    for (int i = 0; i < 20; ++i) {
        sessions.push_back(webtest::Session::open(server.port, server.token));
        until_title(*sessions.back(), "TALVEX - HUB-MAIN");
    }
    for (auto& s : sessions) drain(*s, 100ms);
    const auto leaders = webtest::session_leaders(server.pid);
    long programs = 0;
    for (pid_t p : leaders) programs += pss_kib(p);
    std::printf("memory per session (20 at HUB-MAIN): program %.0f KiB PSS, server %+.0f KiB\n",
                static_cast<double>(programs) / leaders.size(),
                static_cast<double>(pss_kib(server.pid) - server_before) / leaders.size());

    const long tick = ::sysconf(_SC_CLK_TCK);
    long program_before = 0;
    for (pid_t p : leaders) program_before += cpu_ticks(p);
    const long server_ticks = cpu_ticks(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    long program_after = 0;
    for (pid_t p : leaders) program_after += cpu_ticks(p);
    const double seconds = idle_seconds;
    std::printf("CPU of an idle session (%d s): program %.2f %% of a core, server %.3f %% in all\n",
                idle_seconds,
                100.0 * (program_after - program_before) / tick / seconds / leaders.size(),
                100.0 * (cpu_ticks(server.pid) - server_ticks) / tick / seconds);
    for (auto& s : sessions) s->close();
}

}  // namespace

int main(int argc, char** argv) {
    const int idle_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    auto server = webtest::start_server({"--sessions", "24"});
    if (!server) return 1;
    latency(*server, true);
    latency(*server, false);
    bytes_per_screen(*server);
    idle_and_memory(*server, idle_seconds);
    return server->stop() ? 0 : 1;
}
