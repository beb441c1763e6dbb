// talvex web's server: one page and one WebSocket per browser session, each session its own
// suite (suite.h).
//
// Flow of one session: browser keydown -> "K..." text message -> pc_key (browser_keys.h) -> 'K'
// on the programs' socket -> the program; the program's 'F' frame -> the newest kept while the
// page is still taking the last one -> encode_update (update.h) -> binary message -> canvas.
// 'H' and 'T' (the title) go to the page as {"title": ...}, with the session's print jobs as
// {"jobs": [...]}. The page's end (the tab closed) types Esc for the program, then after a
// grace time ends the programs as the window's "End" does ('Q', then the socket closed), then
// kills what is left of the process group; the suite's own end closes the page's session.
#pragma once

#include <memory>
#include <string>

namespace pc::web {

struct ServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8700;  // 0: a free port
    int sessions = 8;            // at most this many at once
    std::string folder;          // the installation the suites run in
    std::string path;            // TALVEX_PATH of the suites: where the programs find each other
    std::string first_program;   // the full path of HUB-MAIN
    std::string printer;         // a folder (each session prints into a folder of its own in it)
                                 // or "|command"
    int grace_ms = 500;          // Esc to 'Q' when a page goes
    int kill_ms = 3000;          // 'Q' to killing the process group
};

class Server {
  public:
    // Binds the listening socket; throws std::runtime_error saying why it cannot.
    explicit Server(ServerOptions options);
    ~Server();
    // The address to open, with the token: http://127.0.0.1:8700/?token=...
    std::string url() const;
    unsigned short port() const;
    // Serves until SIGINT or SIGTERM, then ends every session's programs.
    void run();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc::web
