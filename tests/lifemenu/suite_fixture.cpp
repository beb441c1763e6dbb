#include "suite_fixture.h"

#include <sys/stat.h>

#include <sstream>

namespace fixture {

Install::Install() : root(support::make_temp_dir()) {
    work = root / "work";
    fakes = root / "fakes";
    fs::create_directories(work);
    fs::create_directories(fakes);
}

Install::~Install() {
    std::error_code ec;
    fs::remove_all(root, ec);
}

void Install::write(const std::string& relative, const std::string& bytes) const {
    fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    support::write_file(path.string(), bytes);
}

std::string Install::read(const std::string& relative) const {
    return support::read_file((root / relative).string());
}

bool Install::exists(const std::string& relative) const {
    return fs::exists(root / relative);
}

void Install::fake_program(const std::string& name) const {
    std::string path = (fakes / name).string();
    support::write_file(path, "#!/bin/sh\necho " + name + " >> started.txt\ncp WBL.CNF " + name +
                                  ".saw 2>/dev/null\nexit 0\n");
    chmod(path.c_str(), 0755);
}

std::set<std::string> Install::tree() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        if (name == "work/screen.txt" || name.rfind("work/printer", 0) == 0) continue;
        names.insert(name);
    }
    return names;
}

support::Env Install::env(support::Env extra) const {
    support::Env all = {{"TALVEX_PATH", fakes.string() + ":" + TALVEX_BIN_DIR}};
    for (auto& e : extra) all.push_back(std::move(e));
    return all;
}

support::RunResult Install::run(const std::string& program, const std::string& keys,
                                support::Env extra) const {
    return support::run_program(program, keys, work.string(), env(std::move(extra)));
}

std::string wbl_cnf(const std::string& path, const std::string& display,
                    const std::string& heading) {
    return "\"" + path + "\",\"" + display + "\",\"" + heading + "\"\r\n";
}

}  // namespace fixture
