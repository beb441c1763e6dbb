// A small installation for screen tests of the reliability menu and its neighbours: a test
// directory with the programs' working directory inside it (so that ".." stays inside the
// test), a folder of fake programs that record their start, and readers for screen rows.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "support/installation.h"

namespace fixture {

namespace fs = std::filesystem;

class Install : public support::Installation {
  public:
    Install();

    const fs::path work = root / "work";    // the programs' working directory
    const fs::path fakes = root / "fakes";  // looked up before the build's programs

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
using support::wbl_cnf;

}  // namespace fixture
