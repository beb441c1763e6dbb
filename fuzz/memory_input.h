// A platform text input over the fuzzer's bytes: an anonymous in-memory file (memfd), so the
// real item reader runs on exactly these bytes without touching the file system.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/disk.h"
#include "pc/faults.h"

namespace fuzz {

inline std::unique_ptr<pc::TextInput> memory_input(const std::uint8_t* data, std::size_t size,
                                                   pc::Faults& faults) {
    int fd = memfd_create("input", 0);
    if (fd < 0) return nullptr;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return nullptr;
        }
        done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return std::make_unique<pc::TextInput>(fd, "input", faults);
}

}  // namespace fuzz
