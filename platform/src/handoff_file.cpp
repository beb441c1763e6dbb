// The hand-off file of a chained start: written by the caller beside the text format it holds,
// and read, checked and deleted by the successor before anything else happens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "pc/error.h"
#include "pc/programs.h"

namespace pc {
namespace {

bool read_whole_file(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

HandOff take_handoff_file(const std::string& path) {
    std::string text;
    if (!read_whole_file(path, text))
        throw std::invalid_argument("TALVEX_HANDOFF=\"" + path +
                                    "\": cannot read the hand-off file (" + std::strerror(errno) +
                                    ")");
    HandOff block;
    try {
        block = read_handoff_text(text);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("TALVEX_HANDOFF=\"" + path + "\": " + e.what());
    }
    for (const auto& f : block.files) {
        // A record file is a regular file; the standard streams (the key script, the
        // transcript) must never be taken over as one.
        struct stat st {};
        const char* why = nullptr;
        if (::fcntl(f[1], F_GETFD) < 0)
            why = " is not open";
        else if (f[1] <= STDERR_FILENO || ::fstat(f[1], &st) != 0 || !S_ISREG(st.st_mode))
            why = " is not an open record file";
        if (why != nullptr)
            throw std::invalid_argument("TALVEX_HANDOFF=\"" + path + "\": descriptor " +
                                        std::to_string(f[1]) + " of file " + std::to_string(f[0]) +
                                        why);
    }
    ::unlink(path.c_str());
    ::unsetenv("TALVEX_HANDOFF");
    return block;
}

std::string write_handoff_file(const HandOff& block) {
    std::string text = write_handoff_text(block);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (std::string dir : {std::string(runtime ? runtime : ""), std::string("/tmp")}) {
        if (dir.empty()) continue;
        std::string pattern = dir + "/talvex-handoff-XXXXXX";
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) continue;
        ::fchmod(fd, 0600);
        bool ok = true;
        std::string_view rest = text;
        while (ok && !rest.empty()) {
            ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
        }
        if (::close(fd) != 0) ok = false;
        if (ok) return pattern;
        int saved = errno;
        ::unlink(pattern.c_str());
        errno = saved;
        fail_from_errno(Operation::write, pattern);
    }
    fail_from_errno(Operation::open_write, "/tmp");
}

}  // namespace pc
