// The headless key-script reader on arbitrary bytes as standard input: every script either
// runs out (exit 3) or is refused (exit 2); each key handed out is one byte or an extended
// key, and no more keys come out than bytes went in.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "pc/error.h"
#include "pc/headless_backend.h"
#include "pc/screen.h"
#include "pc/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = memfd_create("keys", 0);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    int saved_stdin = dup(STDIN_FILENO);
    dup2(fd, STDIN_FILENO);
    close(fd);

    pc::Settings settings;
    settings.screen_file = "/dev/null";
    pc::Screen screen;
    auto backend = pc::make_headless_backend(settings, "FUZZ");
    std::size_t keys = 0;
    int status = 0;
    try {
        for (;;) {
            backend->present(screen);
            std::string key = backend->poll_key();
            bool plain = key.size() == 1;
            bool extended = key.size() == 2 && key[0] == '\0';
            if (!plain && !extended) std::abort();
            if (++keys > size) std::abort();
        }
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    if (status != 2 && status != 3) std::abort();
    return 0;
}
