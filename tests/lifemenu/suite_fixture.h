// A small installation for screen tests of the reliability menu and its neighbours: a test
// directory with the programs' working directory inside it (so that ".." stays inside the
// test), a folder of fake programs that record their start, and readers for screen rows.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/run_program.h"

namespace fixture {

namespace fs = std::filesystem;

class Install {
  public:
    Install();
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    fs::path root;   // everything of the test lives here
    fs::path work;   // root/work, the programs' working directory
    fs::path fakes;  // root/fakes, looked up before the build's programs

    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // A fake program `name` in fakes/: appends its name to work/started.txt and copies the
    // WBL.CNF it finds to work/<name>.saw.
    void fake_program(const std::string& name) const;
    // Every file and directory under root, relative to it, except the transcript, the key
    // script's traces and the printer folder.
    std::set<std::string> tree() const;
    // TALVEX_PATH with the fakes first, plus `extra`.
    support::Env env(support::Env extra = {}) const;

    support::RunResult run(const std::string& program, const std::string& keys,
                           support::Env extra = {}) const;
};

// The "WBL.CNF" line LIFEMENU writes.
std::string wbl_cnf(const std::string& path, const std::string& display,
                    const std::string& heading);

}  // namespace fixture
