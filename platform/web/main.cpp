// talvex-web: the suite in a browser. `talvex web [--listen ADDRESS:PORT] [--sessions N]
// [FOLDER]` starts it (server.h); it prints the address to open on its first line.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "pc/programs.h"
#include "server.h"

namespace {

// Starts the suite's web server from the command line. main reads the options into a
// ServerOptions, then settles the folder, the program search path, the menu program and the
// printer setting, in that order, and stops with a message on stderr at the first one that fails.
// Signals and child reaping are set up before the Server is built, and the address goes to stdout
// just before the server runs. The exit status is 2 for a bad command line and 1 for a later
// failure.
constexpr const char* usage_text =
    "Usage: talvex web [--listen ADDRESS:PORT] [--sessions N] [FOLDER]\n"
    "\n"
    "Serves the TALVEX suite to web browsers: each browser session runs its own suite\n"
    "(HUB-MAIN in FOLDER, or in the current folder). The first line printed is the address to\n"
    "open, with the token that every request needs.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8700; port 0 takes a free\n"
    "                         port; [::1]:PORT for IPv6). Other machines reach the server only\n"
    "                         when ADDRESS is not a loopback address; put a reverse proxy with\n"
    "                         TLS in front of it then (README).\n"
    "  --sessions N           at most N sessions at once (default 8)\n";

int bad_usage(const std::string& text) {
    std::cerr << "talvex web: " << text << " (talvex web --help lists what it takes)\n";
    return 2;
}

// Cuts at the last colon, since an IPv6 address has colons of its own: "[::1]:8700" gives address
// "::1" and port 8700. Host names are refused, because make_address parses numeric addresses only.
// The outputs may already be overwritten when this returns false.
bool split_listen(const std::string& value, std::string& address, unsigned short& port) {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon + 1 == value.size()) return false;
    address = value.substr(0, colon);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string digits = value.substr(colon + 1);
    // At most five digits reach stol, so it can neither throw nor overflow; 99999 passes here and
    // is refused by the 65535 limit below.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long p = std::stol(digits);
    if (p > 65535) return false;
    port = static_cast<unsigned short>(p);
    boost::system::error_code ec;
    boost::asio::ip::make_address(address, ec);
    return !ec;
}

// A TALVEX installation holds SP.DAT or WBL.CNF (in any letter case).
bool is_installation(const std::filesystem::path& folder) {
    // With the error code, a folder that cannot be opened gives an empty loop and so false, not an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        // toupper is undefined for negative values, which a plain char may hold for non-ASCII
        // names; hence the cast to unsigned char.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "SP.DAT" || name == "WBL.CNF") return true;
    }
    return false;
}

// TALVEX_PRINTER is returned unchanged when set; otherwise the result is a path under the user's
// data folder. With only HOME=/home/u set it is /home/u/.local/share/talvex/printer.
std::string printer_setting() {
    if (const char* p = std::getenv("TALVEX_PRINTER"); p != nullptr && *p != '\0') return p;
    std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    if (data.empty()) {
        const char* home = std::getenv("HOME");
        data = std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share";
    }
    return data + "/talvex/printer";
}

}  // namespace

int main(int argc, char** argv) {
    pc::web::ServerOptions o;
    bool listen_given = false;
    std::string folder = ".";
    int folders = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << usage_text;
            return 0;
        }
        if (a == "--listen" || a == "--sessions") {
            if (i + 1 == argc) return bad_usage(a + " needs a value");
            // The next argument is consumed whatever it looks like, even when it starts with a
            // dash.
            const std::string v = argv[++i];
            if (a == "--listen") {
                if (!split_listen(v, o.address, o.port))
                    return bad_usage("--listen takes ADDRESS:PORT, not " + v);
                listen_given = true;
            } else {
                // The length and digit tests come first so that stoi sees one to four digits and
                // cannot throw; "0" then fails the last test.
                if (v.empty() || v.size() > 4 ||
                    v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1)
                    return bad_usage("--sessions takes a number from 1 to 9999, not " + v);
                o.sessions = std::stoi(v);
            }
        } else if (a.starts_with("-")) {
            return bad_usage("unknown option " + a);
        } else {
            folder = a;
            ++folders;
        }
    }
    if (folders > 1) return bad_usage("name at most one folder");
    std::error_code ec;
    // canonical fails on a path that does not exist, and its absolute result does not depend on
    // the current folder.
    const auto absolute = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(absolute)) {
        std::cerr << "talvex web: cannot open the folder " << folder << "\n";
        return 1;
    }
    if (!is_installation(absolute)) {
        std::cerr << "talvex web: " << absolute.string()
                  << " is not a TALVEX installation (it holds neither SP.DAT nor WBL.CNF).\n"
                     "        Name an installation's folder, or write the demo: talvex demo DIR\n";
        return 1;
    }
    o.folder = absolute.string();
    const char* path = std::getenv("TALVEX_PATH");
    o.path = path != nullptr && *path != '\0' ? path : pc::program_dir();
    std::vector<std::string> dirs;
    // Empty entries are skipped: "/a::/b" gives "/a" and "/b". The min turns "no further colon"
    // into the end of the string, and the step past it ends the loop.
    for (std::size_t at = 0; at <= o.path.size();) {
        const std::size_t end = std::min(o.path.find(':', at), o.path.size());
        if (end > at) dirs.push_back(o.path.substr(at, end - at));
        at = end + 1;
    }
    o.first_program = pc::find_program(dirs, "HUB-MAIN");
    if (o.first_program.empty()) {
        std::cerr << "talvex web: the suite's menu HUB-MAIN is not on TALVEX_PATH (" << o.path
                  << ")\n";
        return 1;
    }
    o.printer = printer_setting();

    // Programs whose parents end are the server's to reap, so none is left behind; a page that
    // goes while a message is under way is an error to handle, not a signal.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::signal(SIGPIPE, SIG_IGN);
    try {
        pc::web::Server server(o);
        // Said before the address is printed, so whoever reads the address has been told.
        const auto address = boost::asio::ip::make_address(o.address);
        // Goes to stderr, so the first line on stdout stays the address.
        if (listen_given && !address.is_loopback())
            std::cerr << "talvex web: listening on " << o.address << " port " << server.port()
                      << ", open to other machines; every request needs the token. Put a reverse "
                         "proxy with TLS in front of it (README).\n";
        // endl flushes, so a program reading through a pipe gets the address before run() is
        // entered.
        std::cout << server.url() << std::endl;
        server.run();
    } catch (const std::exception& e) {
        std::cerr << "talvex web: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
