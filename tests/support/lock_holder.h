// Another process that holds a folder's TALVEX.LCK with lockf (or a shared fcntl lock), as a
// script would, until the test releases it or kills it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace support {

class LockHolder {
  public:
    explicit LockHolder(const std::string& lock_file, bool shared = false) {
        int ready[2], release[2];
        // Close-on-exec: a program the test starts meanwhile must not keep the holder waiting.
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only its own lock: a descriptor of the test's lock left open would keep that too.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != ready[1] && fd != release[0]) ::close(fd);
            const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0666);
            struct flock fl {};
            fl.l_type = F_RDLCK;
            const bool locked =
                shared ? ::fcntl(fd, F_SETLKW, &fl) == 0 : ::lockf(fd, F_LOCK, 0) == 0;
            char c = locked ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release[0], &c, 1);  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        locked_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (release_ < 0) return;
        ::close(release_);
        release_ = -1;
        ::waitpid(pid_, nullptr, 0);
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        release();
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

}  // namespace support
