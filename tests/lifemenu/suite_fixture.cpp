/*
 * Prepares the directories and fake programs for the menu tests and runs a program among them with
 * a search path that finds the fakes first.
 */
#include "suite_fixture.h"

#include <sys/stat.h>

namespace fixture {

Install::Install() {
    fs::create_directories(work);
    fs::create_directories(fakes);
}

void Install::fake_program(const std::string& name) const {
    std::string path = (fakes / name).string();
    support::write_file(path, "#!/bin/sh\necho " + name + " >> started.txt\ncp WBL.CNF " + name +
                                  ".saw 2>/dev/null\nexit 0\n");
    // Without the execute bit the script could not be started as a program.
    chmod(path.c_str(), 0755);
}

std::set<std::string> Install::tree() const {
    std::set<std::string> names;
    for (const std::string& name : Installation::tree())
        if (name != "work/screen.txt" && name.rfind("work/printer", 0) != 0) names.insert(name);
    return names;
}

support::Env Install::env(support::Env extra) const {
    support::Env all = {{"TALVEX_PATH", fakes.string() + ":" + TALVEX_BIN_DIR}};
    // Extras go after the default, so a test that passes its own TALVEX_PATH relies on the later
    // entry winning.
    for (auto& e : extra) all.push_back(std::move(e));
    return all;
}

support::RunResult Install::run(const std::string& program, const std::string& keys,
                                support::Env extra) const {
    return support::run_program(program, keys, work.string(), env(std::move(extra)));
}

}  // namespace fixture
