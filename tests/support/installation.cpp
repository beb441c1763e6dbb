/*
 * Gives a test a private folder and takes file names as relative to it. The constructor makes the
 * folder, write and read move raw bytes in and out, run_in hands a folder below root to
 * run_program, and the destructor deletes the whole tree.
 */
#include "support/installation.h"

namespace support {

namespace fs = std::filesystem;

Installation::Installation() : root(make_temp_dir()) {}

Installation::~Installation() {
    // With an error code, remove_all reports a failed removal instead of throwing; a throw from a
    // destructor would end the process.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void Installation::write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    write_file(path.string(), bytes);
}

std::string Installation::read(const std::string& relative) const {
    return read_file((root / relative).string());
}

bool Installation::exists(const std::string& relative) const {
    return fs::exists(root / relative);
}

std::set<std::string> Installation::tree() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(fs::relative(entry.path(), root).string());
    return names;
}

RunResult Installation::run_in(const std::string& cwd, const std::string& program,
                               const std::string& keys, const Env& env) const {
    return run_program(program, keys, (root / cwd).string(), env);
}

std::string wbl_cnf(const std::string& data_path, const std::string& display,
                    const std::string& heading) {
    return "\"" + data_path + "\",\"" + display + "\",\"" + heading + "\"\r\n";
}

}  // namespace support
