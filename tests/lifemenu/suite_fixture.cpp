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

std::string screen(const std::string& transcript, int n) {
    std::vector<std::string> all = support::screens_of(transcript);
    int index = n < 0 ? static_cast<int>(all.size()) + n : n - 1;
    if (index < 0 || index >= static_cast<int>(all.size())) return "";
    return all[static_cast<std::size_t>(index)];
}

namespace {

std::u32string decode_utf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

std::u32string row(const std::string& screen_text, int row_number) {
    std::istringstream in(screen_text);
    std::string line;
    for (int i = 0; i <= row_number && std::getline(in, line); ++i) {
        if (i == row_number) return decode_utf8(line);
    }
    return U"";
}

std::u32string cells(const std::string& screen_text, int row_number, int col, std::size_t length) {
    std::u32string r = row(screen_text, row_number);
    if (static_cast<std::size_t>(col - 1) >= r.size()) return U"";
    return r.substr(static_cast<std::size_t>(col - 1), length);
}

std::u32string wide(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

}  // namespace fixture
