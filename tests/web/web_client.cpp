/*
 * Runs the server as a child process in a fresh demo folder and talks to it as a browser would.
 * The port and token come from the first line the server prints, and the HTTP and WebSocket calls
 * need them. The plain HTTP helpers block and use one connection per call. A Session instead has a
 * thread that runs its io_context: incoming messages pass through a locked inbox to the caller,
 * and writes and the close are posted to that thread. The process helpers read Linux's /proc and
 * go by the server's pid, so they are of use while the server is still running.
 */
#include "web_client.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
// (utility before Asio: its coroutine header uses std::exchange without including it)
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include "support/run_program.h"

namespace webtest {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

const std::string bin_dir = TALVEX_BIN_DIR;

// Collects output up to the first newline within one overall limit. On a timeout, end of file or
// error it returns whatever has come, perhaps nothing, so the caller has to check the text.
// Anything read past the newline is dropped.
std::string first_line(int fd, int limit_ms) {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (line.find('\n') == std::string::npos) {
        // Worked out anew on each pass so that output arriving in pieces cannot stretch the limit:
        // with 10000 ms, a piece after 4000 ms leaves 6000 for the next poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

}  // namespace

WebServer::~WebServer() {
    if (pid > 0) stop(2000);
}

bool WebServer::stop(int limit_ms) {
    // This guard matters beyond saving work: kill() takes -1 as every process it may signal and 0
    // as the caller's own group.
    if (pid <= 0) return true;
    ::kill(pid, SIGTERM);
    for (int waited = 0; waited < limit_ms; waited += 10) {
        // WNOHANG keeps the wait bounded, and a match also reaps the child, so no zombie stays
        // behind. The exit status is not looked at.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Once reaped, the number may be given to another process, so it is forgotten here, and a
    // later stop() or the destructor does nothing.
    pid = -1;
    return false;
}

std::unique_ptr<WebServer> start_server(
    const std::vector<std::string>& arguments, const std::string& listen,
    const std::vector<std::pair<std::string, std::string>>& env) {
    auto s = std::make_unique<WebServer>();
    const std::string dir = support::make_temp_dir();
    s->folder = dir + "/demo";
    s->printer = dir + "/printer";
    s->err_file = dir + "/server.err";
    if (std::system((bin_dir + "/tvxdb demo " + s->folder + " >/dev/null").c_str()) != 0) {
        ADD_FAILURE() << "tvxdb demo failed";
        return nullptr;
    }
    int out[2];
    if (::pipe(out) != 0) return nullptr;
    // Built before the fork, with the folder last, after the options.
    std::vector<std::string> args{"talvex-web", "--listen", listen};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back(s->folder);
    s->pid = ::fork();
    if (s->pid == 0) {
        ::dup2(out[1], 1);
        const int err = ::open(s->err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        ::setenv("TALVEX_PRINTER", s->printer.c_str(), 1);
        ::setenv("TALVEX_CLOCK", "01-02-2026 10:20:30", 1);
        ::unsetenv("TALVEX_PATH");
        // Set after the fixed variables and with overwriting on, so a pair in `env` can replace
        // TALVEX_CLOCK or the printer. This happens in the child, so the test's own environment is
        // unchanged.
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        // execv needs a null-terminated array of pointers; they point into `args`, which therefore
        // must not change from here on.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv((bin_dir + "/talvex-web").c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end has to be closed before this: if the child dies early, the read then
    // meets end of file and not the full ten seconds.
    s->url = first_line(out[0], 10000);
    ::close(out[0]);
    const std::size_t token_at = s->url.find("/?token=");
    const std::size_t colon = s->url.rfind(':', token_at);
    if (!s->url.starts_with("http://") || token_at == std::string::npos || colon < 7) {
        ADD_FAILURE() << "talvex-web printed \"" << s->url
                      << "\"; its errors: " << support::read_file(s->err_file);
        return nullptr;
    }
    s->port =
        static_cast<unsigned short>(std::stoi(s->url.substr(colon + 1, token_at - colon - 1)));
    s->token = s->url.substr(token_at + 8);
    return s;
}

HttpAnswer http_get(unsigned short port, const std::string& target, const std::string& method) {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised to 128 MiB, since Beast's default limit for a response is far smaller and a larger
    // body would make the read fail.
    parser.body_limit(128u << 20);
    // An answer to HEAD may state a Content-Length without sending a body; unless told so, the
    // parser would wait for those bytes.
    if (method == "HEAD") parser.skip(true);
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    HttpAnswer a;
    a.status = static_cast<int>(res.result_int());
    a.body = res.body();
    a.content_type = std::string(res[http::field::content_type]);
    a.disposition = std::string(res[http::field::content_disposition]);
    // The answer is already copied, so an error here, such as the peer having closed first, is
    // ignored.
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return a;
}

// Writes the upgrade request by hand so that the status can be read whether the server accepts or
// refuses. An empty origin sends no Origin header at all, unlike Session::open, which then fills
// in the server's own. The result is 0 when no complete header comes back.
int handshake_status(unsigned short port, const std::string& token, const std::string& origin) {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::empty_body> req{http::verb::get, "/session?token=" + token, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.set(http::field::upgrade, "websocket");
    req.set(http::field::connection, "Upgrade");
    req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    req.set(http::field::sec_websocket_version, "13");
    if (!origin.empty()) req.set(http::field::origin, origin);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.skip(true);  // a 101 has no body; a refusal's body is not needed
    beast::error_code ec;
    http::read_header(stream, buffer, parser, ec);
    return ec ? 0 : static_cast<int>(parser.get().result_int());
}

// The connection's own thread reads every message into `inbox`; writes and the close are done
// on that thread too, so the stream is only ever used from it.
struct Session::Impl {
    // Declared before the stream, which is built on it and so has to be destroyed first.
    net::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer buffer;
    std::thread thread;
    // Guards `inbox` and `ended`, which the connection's thread and the caller share; `changed` is
    // signalled after either is altered.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Message> inbox;
    bool ended = false;

    // Each completed read starts the next, so one read is pending until an error ends the chain.
    // Calling read() with the lock held is fine, because Asio does not run a handler from inside
    // the call that starts the operation.
    void read() {
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            std::lock_guard<std::mutex> hold(lock);
            if (ec) {
                ended = true;
            } else {
                inbox.push_back({ws.got_binary(), beast::buffers_to_string(buffer.data())});
                // Without this the next message would be appended to this one.
                buffer.clear();
            }
            changed.notify_all();
            if (!ec) read();
        });
    }

    // Sends one text message from the connection's thread and waits until it is written.
    void write(const std::string& text) {
        // The handlers use `text` and `done` by reference, which holds because this call waits for
        // them. The promise is set on a failed write too. Calling this on the connection's own
        // thread would deadlock, as it would wait for itself.
        std::promise<void> done;
        net::post(ioc, [&] {
            ws.text(true);
            ws.async_write(net::buffer(text),
                           [&](beast::error_code, std::size_t) { done.set_value(); });
        });
        done.get_future().wait();
    }
};

// The thread has to be joined before Impl goes, since destroying a joinable std::thread terminates
// the program. After a refused handshake no thread was started, and the close that is posted is
// dropped unrun with the io_context.
Session::~Session() {
    if (!impl_) return;
    close();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::unique_ptr<Session> Session::open(unsigned short port, const std::string& token,
                                       const std::string& origin) {
    auto s = std::unique_ptr<Session>(new Session);
    s->impl_ = std::make_unique<Impl>();
    auto& ws = s->impl_->ws;
    beast::get_lowest_layer(ws).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string from = origin.empty() ? "http://" + host : origin;
    ws.set_option(websocket::stream_base::decorator(
        [from](websocket::request_type& req) { req.set(http::field::origin, from); }));
    // Offered in the handshake, so it has to be set before it.
    websocket::permessage_deflate deflate;
    deflate.client_enable = true;
    ws.set_option(deflate);
    ws.read_message_max(8u << 20);
    beast::error_code ec;
    ws.handshake(host, "/session?token=" + token, ec);
    if (ec) return nullptr;
    Impl* impl = s->impl_.get();
    // The first read is queued before the thread starts; with no work pending, run() would return
    // at once and nothing would be received.
    impl->read();
    impl->thread = std::thread([impl] { impl->ioc.run(); });
    return s;
}

std::optional<Session::Message> Session::read(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(impl_->lock);
    impl_->changed.wait_for(hold, limit, [&] { return !impl_->inbox.empty() || impl_->ended; });
    // Tests the inbox and not `ended`, so messages that came before the end are still handed out.
    if (impl_->inbox.empty()) return std::nullopt;
    Message m = std::move(impl_->inbox.front());
    impl_->inbox.pop_front();
    return m;
}

void Session::send_text(const std::string& text) {
    {
        // The lock is released before the write: the connection's thread takes it to deliver a
        // message, and holding it while waiting for that thread could block both.
        std::lock_guard<std::mutex> hold(impl_->lock);
        if (impl_->ended) return;
    }
    impl_->write(text);
}

void Session::close() {
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        // Being ended is not enough to return: when the server closed first, the thread has still
        // to be joined.
        if (impl_->ended && !impl_->thread.joinable()) return;
    }
    net::post(impl_->ioc, [impl = impl_.get()] {
        // Limits the socket operations begun from here on, so an unresponsive server does not hold
        // up the closing handshake for good.
        beast::get_lowest_layer(impl->ws).expires_after(std::chrono::seconds(5));
        impl->ws.async_close(websocket::close_code::going_away, [](beast::error_code) {});
    });
    if (impl_->thread.joinable()) impl_->thread.join();
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->ended = true;
}

std::uint64_t Session::bytes_received() const {
    // The kernel's struct tcp_info (linux/tcp.h, which clashes with the C library's older copy
    // of it): tcpi_bytes_received is the 64-bit field at byte 128.
    constexpr std::size_t bytes_received_at = 128;
    unsigned char info[256] = {};
    socklen_t length = sizeof info;
    const int fd = beast::get_lowest_layer(impl_->ws).socket().native_handle();
    // The kernel sets `length` to what it filled in; fewer than 136 bytes means that the field is
    // not there, and the count is given as 0.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, info, &length) != 0 ||
        length < bytes_received_at + 8)
        return 0;
    std::uint64_t n = 0;
    std::memcpy(&n, info + bytes_received_at, sizeof n);
    return n;
}

std::optional<Update> parse_update(const std::string& b) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(b[at]); };
    const auto u16 = [&](std::size_t at) { return byte(at) | (byte(at + 1) << 8); };
    // Has to come before the header is read, because `byte` does not check its index.
    if (b.size() < 71 || b[0] != 'F') return std::nullopt;
    Update u{u16(1), u16(3), u16(5), u16(7), u16(9), u16(11), byte(61) != 0, {}};
    // The size has to match exactly: an 8 x 2 rectangle makes 87 bytes, and an empty one just the
    // 71 of the header.
    if (b.size() != 71 + static_cast<std::size_t>(u.w * u.h)) return std::nullopt;
    u.pixels.assign(b.begin() + 71, b.end());
    return u;
}

std::vector<pid_t> session_leaders(pid_t server) {
    std::vector<pid_t> leaders;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return leaders;
    while (const dirent* e = ::readdir(proc)) {
        // Names that are not numbers give 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one: "42 (a b) S 7 42" leaves "S 7 42", the state,
        // parent and group. A process that vanished meanwhile gives an empty line and is skipped.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0, group = 0;
        rest >> state >> parent >> group;
        // A leader's group number is its own pid; a zombie has already ended and is left out.
        if (parent == server && group == pid && state != 'Z') leaders.push_back(pid);
    }
    ::closedir(proc);
    return leaders;
}

bool group_alive(pid_t group) {
    // Signal 0 sends nothing and just tests whether the group exists. A member that has exited but
    // is not yet reaped still counts. The group has to be above 1, as -1 and 0 mean something else
    // to kill().
    return ::kill(-group, 0) == 0;
}

}  // namespace webtest
