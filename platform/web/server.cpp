/*
 * Serves the TALVEX page over HTTP and ties each admitted WebSocket to a program suite of its own.
 * HttpReader reads the requests; Server::Impl answers them or hands the stream to a WebSession,
 * which relays keys to the suite's socket and frames, titles and job lists back to the page. The
 * work runs as handlers on one io_context in the thread that calls run(), so they share state
 * without locks, and pending handlers keep their objects alive through shared_ptr. A started suite
 * keeps its session in Impl's set until its leader is reaped and its process group is gone.
 */
#include "server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
// (utility before Asio: its coroutine header uses std::exchange without including it)
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "browser_keys.h"
#include "page.h"
#include "protocol.h"
#include "rules.h"
#include "suite.h"
#include "update.h"

namespace pc::web {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using namespace std::chrono_literals;

std::string_view sv(beast::string_view s) {
    return {s.data(), s.size()};
}

constexpr std::size_t max_job_bytes = 64u << 20;

const char* const security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

std::string message_page(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           html_escape(title) + "</title></head>\n<body><h1>" + html_escape(title) + "</h1>\n<p>" +
           html_escape(text) + "</p></body></html>\n";
}

Response respond(const Request& req, http::status status, std::string body,
                 const std::string& type = "text/html; charset=utf-8") {
    Response res{status, req.version()};
    res.set(http::field::server, "talvex-web");
    res.set(http::field::content_type, type);
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("X-Frame-Options", "DENY");
    res.set("Content-Security-Policy", security_policy);
    res.keep_alive(req.keep_alive());
    res.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is in place.
    res.prepare_payload();
    return res;
}

Response refused(const Request& req) {
    return respond(req, http::status::forbidden,
                   message_page("403 Forbidden",
                                "Open the address that talvex web printed when it started: it "
                                "holds the token that this server asks for."));
}

Response not_found(const Request& req) {
    return respond(req, http::status::not_found,
                   message_page("404 Not Found", "This server has no such page."));
}

std::string full_text(int sessions) {
    if (sessions == 1)
        return "The one session of this TALVEX server is in use. Close it, or try again later.";
    return "All " + std::to_string(sessions) +
           " sessions of this TALVEX server are in use. Close one of them, or try again later.";
}

// The session's print jobs (job-NNNN.png), in order.
std::vector<std::string> jobs_in(const std::string& folder) {
    std::vector<std::string> jobs;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (is_job_picture(e->d_name)) jobs.emplace_back(e->d_name);
        ::closedir(d);
    }
    // readdir gives no fixed order, and show_jobs() compares whole lists: unsorted, an unchanged
    // folder could look changed.
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// O_NOFOLLOW turns down a symbolic link, and O_NONBLOCK keeps a FIFO of that name from blocking
// the server's thread in open(). The type and size come from fstat on the open descriptor, so they
// belong to the very file that is read.
std::optional<std::string> read_job(const std::string& folder, const std::string& name) {
    const int fd =
        ::open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) <= max_job_bytes) {
        std::string data(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // The file can shrink after fstat, so the data is cut to the bytes that came.
        data.resize(got);
        bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

// A folder of its own in the printer folder for each session: web-YYYYMMDD-HHMMSS-N.
std::string session_printer(const std::string& base, const std::string& id) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path;
    // Makes the base folder and its parents in turn: "/var/spool" gives "/var", then, once find
    // returns npos, the whole path. mkdir's result is ignored, so a folder that is already there
    // is no obstacle. The session's own folder is named below but not made here.
    for (std::size_t at = 0; at != std::string::npos;) {
        at = base.find('/', at + 1);
        path = base.substr(0, at);
        if (!path.empty()) ::mkdir(path.c_str(), 0777);
    }
    return base + "/web-" + stamp + "-" + id;
}

// Impl holds sessions by pointer, so a declaration is enough for it; the class follows Impl
// because its methods use Impl's members.
class WebSession;

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          token(make_token()),
          acceptor(ioc),
          signals(ioc, SIGCHLD, SIGINT, SIGTERM) {}

    ServerOptions options;
    std::string token;
    // Declared before acceptor and signals, which are built on it and must be destroyed before it.
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::signal_set signals;
    // The sessions that count against options.sessions. A refused one is never inserted and lives
    // through its handlers alone.
    std::set<std::shared_ptr<WebSession>> sessions;
    unsigned long next_id = 1;
    bool stopping = false;

    void accept();
    void on_signal(int number);
    void reap();
    std::shared_ptr<WebSession> session(const std::string& id);
    Response job(const Request& req, const std::string& path);
    Response answer(const Request& req, const Target& target);
    void upgrade(beast::tcp_stream stream, Request req);
    // Drops the set's reference; callers pass shared_from_this(), so the session outlives the
    // call.
    void finished(const std::shared_ptr<WebSession>& s) { sessions.erase(s); }
    void stop();
    void reap_groups(const std::vector<std::shared_ptr<WebSession>>& killed);
};

namespace {

// One page and its suite. Each side, ws_ and programs_, has its own queue and flag that allow one
// write at a time. ending_ marks that the end has begun, so that it begins once; done_ marks that
// nothing is left to wait for.
class WebSession : public std::enable_shared_from_this<WebSession> {
  public:
    WebSession(Server::Impl& server, beast::tcp_stream stream, std::string id)
        : server_(server),
          ws_(std::move(stream)),
          programs_(server.ioc),
          timer_(server.ioc),
          id_(std::move(id)) {}

    const std::string& id() const { return id_; }
    const std::string& printer_folder() const { return printer_folder_; }
    pid_t pid() const { return suite_.pid; }

    void start(Request req, bool full) {
        // The options shape the handshake and the reads after it, so they are set before
        // async_accept. A message over 1024 bytes fails the read, which ends the session through
        // page_gone().
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        websocket::permessage_deflate deflate;
        deflate.server_enable = true;
        ws_.set_option(deflate);
        ws_.read_message_max(1024);
        ws_.async_accept(req, [self = shared_from_this(), full](beast::error_code ec) {
            if (ec) return self->page_gone();
            // A full server still completes the handshake, because a browser's script cannot read
            // the answer to a rejected upgrade; the reason goes as a message instead.
            if (full)
                self->refuse(full_text(self->server_.options.sessions));
            else
                self->open_suite();
        });
    }

    // The leader has ended (reaped): what is left of its group goes too.
    void leader_ended() {
        leader_ended_ = true;
        // Closing an open socket makes the pending read fail, which leads to programs_ended() and
        // watch_group(), so programs that outlive the leader are still watched.
        close_programs();
        check_gone();
    }

    // The server ends: the programs end as when the page goes, without the grace.
    void stop() {
        if (suite_.pid < 0) return;
        send_programs(window::encode('Q', ""));
        close_programs();
        kill_group(suite_.pid);
    }

  private:
    Server::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    net::posix::stream_descriptor programs_;
    net::steady_timer timer_;
    std::string id_;
    Suite suite_;
    std::string printer_folder_;
    bool page_open_ = false, ending_ = false, leader_ended_ = false, done_ = false;
    // Holds the epoch value until an end sets it; programs_ended() tests for that, so it does not
    // move a deadline already running.
    std::chrono::steady_clock::time_point kill_at_{};

    beast::flat_buffer page_in_;
    // The front entry is the buffer of the running write. push_back on a deque keeps references to
    // its elements valid, so messages can be added meanwhile.
    std::deque<std::pair<bool, std::string>> page_out_;  // (binary, bytes)
    bool page_writing_ = false;
    // The newest frame not yet encoded; shown_ is the last one encoded, and the base for the next
    // difference.
    std::optional<window::Frame> pending_;
    std::optional<window::Frame> shown_;
    std::string title_;
    std::vector<std::string> jobs_;

    std::array<char, 1 << 16> programs_in_{};
    window::MessageReader reader_;
    std::deque<std::string> programs_out_;
    bool programs_writing_ = false;

    void refuse(const std::string& text) {
        page_open_ = true;
        queue_text("{\"refused\":" + json_string(text) + "}");
        close_page_when_written();
        // There is no suite to wait for, so the session counts as done at once, and a later
        // page_gone() sees ending_ and returns.
        done_ = true;
        ending_ = true;
    }

    void open_suite() {
        page_open_ = true;
        const ServerOptions& o = server_.options;
        // A printer that starts with '|' goes to the suite unchanged. printer_folder_ then stays
        // empty, which turns off the job list and the downloads for this session.
        const bool to_folder = o.printer.empty() || o.printer[0] != '|';
        if (to_folder) printer_folder_ = session_printer(o.printer, id_);
        try {
            suite_ = start_suite(
                {o.first_program, o.folder, o.path, to_folder ? printer_folder_ : o.printer});
        } catch (const std::exception& e) {
            queue_text("{\"end\":" +
                       json_string(std::string("The suite could not start: ") + e.what()) + "}");
            close_page_when_written();
            // No process exists whose end could be reported, so the end flags are set here and the
            // place in the set is given back. Pending handlers keep the session alive until the
            // message is out.
            ending_ = leader_ended_ = true;
            done_ = true;
            server_.finished(shared_from_this());
            return;
        }
        // From here programs_ owns the descriptor and closes it.
        programs_.assign(suite_.fd);
        queue_text("{\"session\":" + json_string(id_) + "}");
        read_page();
        read_programs();
    }

    // --- the page's side

    void read_page() {
        ws_.async_read(page_in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->page_gone();
            const std::string text = beast::buffers_to_string(self->page_in_.data());
            // async_read appends to the buffer, so it is emptied before the next message.
            self->page_in_.consume(self->page_in_.size());
            if (auto key = parse_key_message(text)) {
                const std::string code = pc_key(*key);
                if (!code.empty() && !self->ending_) self->send_programs(window::encode('K', code));
            }
            self->read_page();
        });
    }

    void queue_text(std::string text) {
        page_out_.emplace_back(false, std::move(text));
        write_page();
    }

    // One write at a time; frames that come while the page takes the last one are not queued:
    // the newest replaces them, and goes as its difference from what the page shows.
    void write_page() {
        if (page_writing_ || !page_open_) return;
        // Queued text goes first, and a frame is encoded only once the queue is empty. If B and
        // then C arrive while A is being written, B is never encoded and C goes as the change from
        // A.
        if (page_out_.empty() && pending_) {
            page_out_.emplace_back(true, encode_update(shown_ ? &*shown_ : nullptr, *pending_));
            // Recorded before the write has finished: a failed write loses the page, so no later
            // difference is built on it.
            shown_ = std::move(pending_);
            pending_.reset();
        }
        if (page_out_.empty()) return;
        page_writing_ = true;
        ws_.binary(page_out_.front().first);
        ws_.async_write(net::buffer(page_out_.front().second),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->page_writing_ = false;
                            if (ec) return self->page_gone();
                            self->page_out_.pop_front();
                            self->write_page();
                        });
    }

    // The tab closed (or the connection broke): the suite ends as the window's close ends it.
    void page_gone() {
        // A failed read and a failed write both lead here; ending_ lets the first begin the end.
        // The programs get 0x1b in a K message and grace_ms to finish, then Q and the closing of
        // their socket, and after a further kill_ms the group is killed.
        page_open_ = false;
        if (ending_) return;
        ending_ = true;
        send_programs(window::encode('K', std::string(1, '\x1b')));
        timer_.expires_after(std::chrono::milliseconds(server_.options.grace_ms));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            // If the programs close their socket within the grace, watch_group() resets this
            // timer; the wait is then aborted and Q is not sent.
            if (ec) return;
            self->send_programs(window::encode('Q', ""));
            // The socket has to stay open until Q is written. While a write runs, its handler does
            // the closing once the queue is empty.
            self->close_programs_after_writes_ = true;
            if (!self->programs_writing_) self->close_programs();
            self->kill_at_ = std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(self->server_.options.kill_ms);
            self->watch_group();
        });
    }
    bool close_programs_after_writes_ = false;

    // --- the programs' side

    void read_programs() {
        programs_.async_read_some(
            net::buffer(programs_in_),
            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                if (ec) return self->programs_ended();
                // A read can stop in the middle of a message or bring several, so reader_ collects
                // the bytes and the loop takes the messages that are ready.
                self->reader_.add(std::string_view(self->programs_in_.data(), n));
                while (auto m = self->reader_.next()) self->take(*m);
                if (self->reader_.broken()) return self->programs_ended();
                self->read_programs();
            });
    }

    void take(const window::Message& m) {
        if (m.type == 'F') {
            if (auto f = window::decode_frame(m.payload)) {
                pending_ = std::move(*f);
                write_page();
            }
        } else if (m.type == 'H' || m.type == 'T') {
            // The title is sent only when it changes, but the job folder is looked at on every H
            // or T message.
            if (m.payload != title_) {
                title_ = m.payload;
                queue_text("{\"title\":" + json_string(title_) + "}");
            }
            show_jobs();
        }
    }

    void show_jobs() {
        if (printer_folder_.empty()) return;
        std::vector<std::string> jobs = jobs_in(printer_folder_);
        // The page gets the full list, and only when it differs from the last one, for example
        // {"jobs":["job-0001.png","job-0002.png"]}.
        if (jobs == jobs_) return;
        jobs_ = std::move(jobs);
        std::string list;
        for (const auto& j : jobs_) list += (list.empty() ? "" : ",") + json_string(j);
        queue_text("{\"jobs\":[" + list + "]}");
    }

    void send_programs(std::string bytes) {
        // Bytes for a closed socket are dropped, so callers need not know whether the suite is
        // still connected.
        if (!programs_.is_open()) return;
        programs_out_.push_back(std::move(bytes));
        write_programs();
    }

    // What waits goes in one write, so a burst of keys reaches the socket at once.
    void write_programs() {
        if (programs_writing_ || programs_out_.empty() || !programs_.is_open()) return;
        // Reached only with no write running, because it changes the front string that a write
        // would be reading. Joining from the back turns "a", "b", "c" into "a", "bc" and then
        // "abc".
        while (programs_out_.size() > 1) {
            programs_out_[programs_out_.size() - 2] += programs_out_.back();
            programs_out_.pop_back();
        }
        programs_writing_ = true;
        net::async_write(programs_, net::buffer(programs_out_.front()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             self->programs_writing_ = false;
                             if (ec) return self->close_programs();
                             self->programs_out_.pop_front();
                             if (self->programs_out_.empty() && self->close_programs_after_writes_)
                                 return self->close_programs();
                             self->write_programs();
                         });
    }

    void close_programs() {
        // Several paths come here, so a second call does nothing. shutdown() acts on the
        // connection itself, so the other end sees it finish even if another process holds a copy
        // of this descriptor.
        if (!programs_.is_open()) return;
        beast::error_code ec;
        ::shutdown(programs_.native_handle(), SHUT_RDWR);
        programs_.close(ec);
    }

    // Every program of the suite has closed the socket: the suite has ended (or is ending).
    void programs_ended() {
        // A last look at the folder, for jobs printed since the last H or T message; it must
        // precede the end message, after which the page is closed.
        show_jobs();
        if (!ending_) {
            ending_ = true;
            queue_text("{\"end\":" + json_string("The suite has ended.") + "}");
            close_page_when_written();
        }
        close_programs();
        if (kill_at_ == std::chrono::steady_clock::time_point{})
            kill_at_ = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(server_.options.kill_ms);
        watch_group();
    }

    void close_page_when_written() {
        if (!page_open_) return;
        // Closing now would cut off waiting output, so the check is posted again until nothing
        // waits. A failed write clears page_open_ through page_gone(), which ends the repetition.
        if (page_writing_ || !page_out_.empty() || pending_) {
            net::post(server_.ioc,
                      [self = shared_from_this()] { self->close_page_when_written(); });
            return;
        }
        // Cleared first, so that write_page() starts no new write once the close has begun.
        page_open_ = false;
        ws_.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) {});
    }

    // Checks every 50 ms until the whole process group is gone, killing it at the deadline.
    void watch_group() {
        if (check_gone()) return;
        if (std::chrono::steady_clock::now() >= kill_at_) kill_group(suite_.pid);
        // Setting the timer aborts an earlier wait, whose handler then returns, so a second call
        // to watch_group() leaves one chain of checks and not two.
        timer_.expires_after(50ms);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->watch_group();
        });
    }

    bool check_gone() {
        if (done_) return true;
        // The group is tested only after the leader is reaped, since an ended process that nobody
        // has waited for still has its place in the group.
        if (!leader_ended_ || group_alive(suite_.pid)) return false;
        // Set before the calls below, so that finished() runs once although the SIGCHLD path and
        // the timer path both come here.
        done_ = true;
        close_programs();
        timer_.cancel();
        if (page_open_) close_page_when_written();
        server_.finished(shared_from_this());
        return true;
    }
};

}  // namespace

namespace {

// One HTTP connection: requests read and answered in turn until it closes or turns into a
// WebSocket.
struct HttpReader : std::enable_shared_from_this<HttpReader> {
    Server::Impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    HttpReader(Server::Impl& s, beast::tcp_stream st) : server(s), stream(std::move(st)) {}
    void read() {
        // A Beast parser reads a single message, so each request gets a new one. The buffer is
        // kept, because it may already hold the start of the next request.
        parser.emplace();
        parser->header_limit(16 * 1024);
        parser->body_limit(4096);
        // The limit also covers the wait for a next request, so an idle kept-alive connection is
        // closed after 30 seconds.
        stream.expires_after(30s);
        http::async_read(
            stream, buffer, *parser, [self = shared_from_this()](beast::error_code e, std::size_t) {
                if (e) {
                    beast::error_code ignored;
                    self->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
                    return;
                }
                self->handle(self->parser->release());
            });
    }
    void handle(Request req) {
        if (websocket::is_upgrade(req)) {
            // The WebSocket brings its own timeouts, so the HTTP deadline is lifted before the
            // stream moves on. No further read starts here, and the reader goes when its handler
            // returns.
            stream.expires_never();
            return server.upgrade(std::move(stream), std::move(req));
        }
        auto target = parse_target(sv(req.target()));
        auto res =
            std::make_shared<Response>(target ? server.answer(req, *target) : not_found(req));
        if (req.method() == http::verb::head) {
            // Content-Length was set from the full body, so a HEAD answer still tells the size
            // that GET would send.
            res->body().clear();
        }
        // The handler holds res because the write reads from it until it is done. The next request
        // is read only afterwards, which keeps the answers in order.
        http::async_write(
            stream, *res, [self = shared_from_this(), res](beast::error_code e, std::size_t) {
                if (e || !res->keep_alive()) {
                    beast::error_code ignored;
                    self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                self->read();
            });
    }
};

}  // namespace

void Server::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping) return;
        // A failed accept loses that one connection; accepting goes on until stopping is set.
        if (!ec) {
            std::make_shared<HttpReader>(*this, beast::tcp_stream(std::move(socket)))->read();
        }
        accept();
    });
}

Response Server::Impl::answer(const Request& req, const Target& target) {
    const auto given = target.query.find("token");
    // The token is tested before the method and the path, so the script, the style sheet and
    // unknown paths also answer 403 without it.
    if (given == target.query.end() || !token_matches(given->second, token)) return refused(req);
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        auto res = respond(req, http::status::method_not_allowed,
                           message_page("405 Method Not Allowed", "This server only sends pages."));
        res.set(http::field::allow, "GET, HEAD");
        return res;
    }
    if (target.path == "/") {
        // Loading the page reserves nothing: upgrade() counts again, and a session takes its place
        // there.
        if (static_cast<int>(sessions.size()) >= options.sessions)
            return respond(req, http::status::service_unavailable,
                           message_page("TALVEX: no session free", full_text(options.sessions)));
        std::string page(*page_file("index.html"));
        // The placeholder is 9 characters long. The search starts over each time and still ends,
        // because a token of hex digits cannot contain the placeholder.
        for (std::size_t at; (at = page.find("{{TOKEN}}")) != std::string::npos;)
            page.replace(at, 9, token);
        return respond(req, http::status::ok, std::move(page));
    }
    if (target.path == "/talvex.js")
        return respond(req, http::status::ok, std::string(*page_file("talvex.js")),
                       "text/javascript; charset=utf-8");
    if (target.path == "/talvex.css")
        return respond(req, http::status::ok, std::string(*page_file("talvex.css")),
                       "text/css; charset=utf-8");
    if (target.path.starts_with("/job/")) return job(req, target.path.substr(5));
    return not_found(req);
}

std::shared_ptr<WebSession> Server::Impl::session(const std::string& id) {
    for (const auto& s : sessions)
        if (s->id() == id) return s;
    return nullptr;
}

// /job/<session>/<job-NNNN.png>: a print job of a live session, as a download.
Response Server::Impl::job(const Request& req, const std::string& rest) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return not_found(req);
    const auto s = session(rest.substr(0, slash));
    const std::string name = rest.substr(slash + 1);
    // The name must be digits between fixed ends, so it has no slash that could lead out of the
    // folder and no quote that could end the header's file name early.
    if (!s || s->printer_folder().empty() || !is_job_picture(name)) return not_found(req);
    auto bytes = read_job(s->printer_folder(), name);
    if (!bytes) return not_found(req);
    auto res = respond(req, http::status::ok, std::move(*bytes), "image/png");
    res.set(http::field::content_disposition, "attachment; filename=\"" + name + "\"");
    return res;
}

void Server::Impl::upgrade(beast::tcp_stream stream, Request req) {
    auto target = parse_target(sv(req.target()));
    const auto given =
        target ? target->query.find("token") : std::map<std::string, std::string>::const_iterator{};
    // target is tested first: when parsing failed, `given` is a default iterator that must not be
    // compared or read.
    const bool token_ok =
        target && given != target->query.end() && token_matches(given->second, token);
    const bool origin_ok = same_origin(sv(req[http::field::origin]), sv(req[http::field::host]));
    if (!token_ok || !origin_ok || target->path != "/session") {
        auto res = std::make_shared<Response>(
            !token_ok    ? refused(req)
            : !origin_ok ? respond(req, http::status::forbidden,
                                   message_page("403 Forbidden",
                                                "A page of another site may not open a session."))
                         : not_found(req));
        // No reader takes the stream back, so the answer announces that the connection closes.
        // conn and res live in the handler until the write is done.
        res->keep_alive(false);
        auto conn = std::make_shared<beast::tcp_stream>(std::move(stream));
        http::async_write(*conn, *res, [conn, res](beast::error_code, std::size_t) {
            beast::error_code ignored;
            conn->socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
        return;
    }
    const bool full = stopping || static_cast<int>(sessions.size()) >= options.sessions;
    auto s = std::make_shared<WebSession>(*this, std::move(stream), std::to_string(next_id++));
    // The place is taken before the handshake, so two connections that arrive together cannot both
    // get the last one.
    if (!full) sessions.insert(s);
    s->start(std::move(req), full);
}

void Server::Impl::reap() {
    int status = 0;
    pid_t pid;
    // One SIGCHLD can stand for several ended children, so the loop runs until waitpid has no
    // more. Children that lead no session are collected too.
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        // leader_ended() can erase its session from `sessions`, which would break a loop over the
        // set, so the matches are gathered first.
        std::vector<std::shared_ptr<WebSession>> ended;
        for (const auto& s : sessions)
            if (s->pid() == pid) ended.push_back(s);
        for (const auto& s : ended) s->leader_ended();
    }
}

void Server::Impl::on_signal(int number) {
    if (number == SIGCHLD) {
        reap();
    } else {
        stop();
        return;
    }
    // A wait delivers one signal and has to be renewed; after stop() it is not.
    signals.async_wait([this](beast::error_code ec, int n) {
        if (!ec) on_signal(n);
    });
}

void Server::Impl::stop() {
    stopping = true;
    beast::error_code ec;
    acceptor.close(ec);
    // These copies keep the sessions, and so their pids, for the two waits below.
    std::vector<std::shared_ptr<WebSession>> all(sessions.begin(), sessions.end());
    for (const auto& s : all) s->stop();
    // The killed groups are reaped before the server goes.
    for (const auto& s : all) {
        while (::waitpid(s->pid(), nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    reap_groups(all);
    ioc.stop();
}

// Every member of the killed groups reaped: as their parents end they come to the server (a
// subreaper), and one still ending when the server went would be left to whoever adopts it.
// Bounded, for a member that went to a group of its own and is no longer killed with the rest.
void Server::Impl::reap_groups(const std::vector<std::shared_ptr<WebSession>>& killed) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        // Reaping and testing alternate, because a parent's end can hand the server further
        // children to collect in the next round.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        const bool left = std::any_of(killed.begin(), killed.end(),
                                      [](const auto& s) { return group_alive(s->pid()); });
        if (!left || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    Impl& s = *impl_;
    beast::error_code ec;
    const auto address = net::ip::make_address(s.options.address, ec);
    if (ec) throw std::runtime_error("not an address to listen on: " + s.options.address);
    const tcp::endpoint at{address, s.options.port};
    s.acceptor.open(at.protocol(), ec);
    // ec carries the first failure through: each step runs only if the one before it succeeded,
    // and one throw below reports it.
    if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(at, ec);
    if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + s.options.address + ":" +
                                 std::to_string(s.options.port) + ": " + ec.message());
    ::fcntl(s.acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
}

Server::~Server() = default;

unsigned short Server::port() const {
    // Asks the socket and not the options, so with port 0 it gives the port that the system chose.
    return impl_->acceptor.local_endpoint().port();
}

std::string Server::url() const {
    const auto address = impl_->acceptor.local_endpoint().address();
    std::string host = address.to_string();
    if (address.is_unspecified()) {
        char name[256] = {};
        host = ::gethostname(name, sizeof name - 1) == 0 ? name : "localhost";
    } else if (address.is_v6()) {
        // The brackets part the address from the port: "::1" with port 8080 becomes "[::1]:8080".
        host = "[" + host + "]";
    }
    return "http://" + host + ":" + std::to_string(port()) + "/?token=" + impl_->token;
}

void Server::run() {
    Impl& s = *impl_;
    // Both waits start before run(), which would return at once without work. It then blocks until
    // stop() stops the context.
    s.signals.async_wait([&s](beast::error_code ec, int n) {
        if (!ec) s.on_signal(n);
    });
    s.accept();
    s.ioc.run();
}

}  // namespace pc::web
