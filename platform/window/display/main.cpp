// talvex-window: the suite's window process. The first program of the suite started with
// TALVEX_DISPLAY=window starts it with its end of the programs' socket; only this executable
// links SDL, so the programs themselves start as fast as on the other displays.
#include <cstdlib>
#include <cstring>

#include "display.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    char* end = nullptr;
    const long fd = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || fd < 0 || fd > 65535) return 2;
    return pc::window::run_display(static_cast<int>(fd));
}
