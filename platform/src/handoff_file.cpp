// The hand-off file of a chained start: written by the caller beside the text format it holds,
// and read, checked and deleted by the successor before anything else happens. Only the
// platform's own hand-off files are taken (and deleted): a TALVEX_HANDOFF left in a user's
// environment, naming any other file, is refused with nothing deleted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/error.h"
#include "pc/programs.h"

namespace pc {
namespace {

constexpr std::size_t max_handoff_bytes = 64 * 1024;  // a block of 42 items is far below
constexpr std::string_view handoff_prefix = "talvex-handoff-";

// The folders the platform writes hand-off files to, in the order it tries them.
std::vector<std::string> handoff_folders() {
    std::vector<std::string> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') folders.emplace_back(runtime);
    folders.emplace_back("/tmp");
    return folders;
}

// Whether `path` is named as the platform's own hand-off files are: <folder>/talvex-handoff-
// and the six characters mkostemp adds, in one of the hand-off folders.
bool own_handoff_name(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (name.size() != handoff_prefix.size() + 6 ||
        name.substr(0, handoff_prefix.size()) != handoff_prefix)
        return false;
    for (char c : name.substr(handoff_prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    const std::string folder = path.substr(0, slash);
    for (const std::string& f : handoff_folders())
        if (folder == f) return true;
    return false;
}

[[noreturn]] void bad_handoff(const std::string& path, const std::string& why) {
    throw std::invalid_argument("TALVEX_HANDOFF=\"" + path + "\": " + why +
                                "; nothing was deleted");
}

// The bytes of the hand-off file, taken only from one of the platform's own: opened without
// following a link or waiting on a pipe, an ordinary file of this user of bounded size.
std::string read_handoff_bytes(const std::string& path) {
    if (!own_handoff_name(path))
        bad_handoff(path,
                    "not a hand-off file of a chained start (those are talvex-handoff-XXXXXX "
                    "under $XDG_RUNTIME_DIR or /tmp)");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        bad_handoff(path,
                    std::string("cannot read the hand-off file (") + std::strerror(errno) + ")");
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        bad_handoff(path, "the hand-off file is not an ordinary file");
    if (st.st_uid != ::geteuid()) bad_handoff(path, "the hand-off file belongs to another user");
    std::string text;
    char buf[8192];
    while (text.size() <= max_handoff_bytes) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            bad_handoff(
                path, std::string("cannot read the hand-off file (") + std::strerror(errno) + ")");
        if (n == 0) return text;
        text.append(buf, static_cast<std::size_t>(n));
    }
    bad_handoff(path, "the hand-off file is larger than a hand-off block can be");
}

}  // namespace

HandOff take_handoff_file(const std::string& path, const HandOffCheck& check) {
    const std::string text = read_handoff_bytes(path);
    HandOff block;
    try {
        block = read_handoff_text(text);
        if (check) check(block);
    } catch (const std::invalid_argument& e) {
        bad_handoff(path, e.what());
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
    for (const std::string& dir : handoff_folders()) {
        std::string pattern = dir + "/" + std::string(handoff_prefix) + "XXXXXX";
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
