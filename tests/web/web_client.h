// What the web display's tests and benchmarks share: talvex-web started on a free loopback port
// in a demo installation, plain HTTP requests, a WebSocket session as a page would open it, and
// the processes of the server's sessions read from /proc.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace webtest {

struct WebServer {
    pid_t pid = -1;
    unsigned short port = 0;
    std::string token;
    std::string url;       // the first line it printed
    std::string folder;    // the demo installation
    std::string printer;   // TALVEX_PRINTER it was given
    std::string err_file;  // its standard error
    ~WebServer();
    // SIGTERM, then waits for it; true when it ended by itself within `limit_ms`.
    bool stop(int limit_ms = 10000);
};

// Starts build/bin/talvex-web --listen LISTEN with `arguments` in a new demo installation
// (TALVEX_CLOCK fixed, `env` added); nullptr with a test failure when it does not print its
// address.
std::unique_ptr<WebServer> start_server(
    const std::vector<std::string>& arguments = {}, const std::string& listen = "127.0.0.1:0",
    const std::vector<std::pair<std::string, std::string>>& env = {});

// The HTTP status that a WebSocket handshake to /session gets (101 when it is taken).
int handshake_status(unsigned short port, const std::string& token, const std::string& origin);

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string content_type, disposition;
};
HttpAnswer http_get(unsigned short port, const std::string& target,
                    const std::string& method = "GET");

// One WebSocket to /session as the page opens it (Origin http://127.0.0.1:PORT unless given).
class Session {
  public:
    ~Session();
    // nullptr when the handshake is refused.
    static std::unique_ptr<Session> open(unsigned short port, const std::string& token,
                                         const std::string& origin = "");
    struct Message {
        bool binary = false;
        std::string bytes;
    };
    // The next message; nullopt once the server has closed the session and all it sent is
    // read, or when none comes within `limit`.
    std::optional<Message> read(std::chrono::milliseconds limit = std::chrono::seconds(15));
    void send_text(const std::string& text);
    // The page's keydown: "K<modifiers> <key>".
    void key(const std::string& name, unsigned modifiers = 0) {
        send_text("K" + std::to_string(modifiers) + " " + name);
    }
    void close();
    // Bytes that came in on the connection so far, as TCP counts them (compressed, with the
    // WebSocket's framing).
    std::uint64_t bytes_received() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// A frame update as the page reads it (the changed rectangle only).
struct Update {
    int width = 0, height = 0, x = 0, y = 0, w = 0, h = 0;
    bool cursor = false;
    std::vector<unsigned char> pixels;
};
std::optional<Update> parse_update(const std::string& bytes);

// The leaders of the server's sessions (its children), and whether a process group has any
// process left.
std::vector<pid_t> session_leaders(pid_t server);
bool group_alive(pid_t group);

// Waits up to `limit` for the condition, looking again every `every`; its last answer.
template <class F>
bool eventually(F condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
    for (auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(every))
        if (condition()) return true;
    return condition();
}

}  // namespace webtest
