// One browser session's suite: HUB-MAIN started in the installation's folder as the leader of a
// process group of its own, with the programs' end of a socket as descriptor 3 and
// TALVEX_DISPLAY=window, TALVEX_WINDOW_FD=3, so the programs and every program they start speak
// the window protocol to the server, exactly as to the window.
#pragma once

#include <sys/types.h>

#include <string>

namespace pc::web {

struct SuiteSetup {
    std::string program;  // the full path of the first program (HUB-MAIN)
    std::string folder;   // the installation: the programs' current folder
    std::string path;     // TALVEX_PATH: where the programs find one another
    std::string printer;  // TALVEX_PRINTER of this session
};

struct Suite {
    pid_t pid = -1;  // the first program's process, leader of the session's process group
    int fd = -1;     // the server's end of the programs' socket (close-on-exec, non-blocking)
};

// Throws std::runtime_error saying why when the program cannot be started.
Suite start_suite(const SuiteSetup& setup);

// Whether any process of the group led by `pid` is still there.
bool group_alive(pid_t pid);
// Kills every process of the group led by `pid`.
void kill_group(pid_t pid);

}  // namespace pc::web
