// A fresh temporary folder a test writes an installation into and runs programs in; it is
// removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/run_program.h"

namespace support {

class Installation {
  public:
    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const std::filesystem::path root;

    // A file below root; writing makes the folders it needs.
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Every file and folder below root, relative to it.
    std::set<std::string> tree() const;
    // Runs a program of the build headless in the folder `cwd` below root (see run_program).
    RunResult run_in(const std::string& cwd, const std::string& program, const std::string& keys,
                     const Env& env = {}) const;
};

// The "WBL.CNF" line of the reliability programs, as they write it: three quoted items, CR LF.
std::string wbl_cnf(const std::string& data_path, const std::string& display,
                    const std::string& heading);

}  // namespace support
