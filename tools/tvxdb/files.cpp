#include "files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tvxdb {

std::string read_whole(const fs::path& path) {
    std::string out;
    if (!read_if_exists(path, out)) throw Refused("cannot read " + path.string());
    return out;
}

bool read_if_exists(const fs::path& path, std::string& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::vector<Bytes> split_records(const std::string& bytes, int record_length) {
    std::vector<Bytes> records;
    const std::size_t len = static_cast<std::size_t>(record_length);
    for (std::size_t at = 0; len > 0 && at + len <= bytes.size(); at += len)
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
    return records;
}

std::string join_records(const std::vector<Bytes>& records) {
    std::string out;
    for (const Bytes& r : records) out.append(r.begin(), r.end());
    return out;
}

void FileSet::add(const fs::path& path, std::string bytes) {
    files_[path] = std::move(bytes);
}

void FileSet::add_records(const fs::path& path, const std::vector<Bytes>& records) {
    add(path, join_records(records));
}

namespace {

fs::path temp_name(const fs::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".tvxdb-new");
}

void write_one(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Refused("cannot write " + path.string());
}

}  // namespace

void FileSet::commit() const {
    std::vector<fs::path> written;
    auto discard = [&] {
        std::error_code ec;
        for (const fs::path& p : written) fs::remove(temp_name(p), ec);
    };
    // A folder in the place of a file would stop the renames half-way: refused first.
    for (const auto& entry : files_) {
        std::error_code ec;
        if (fs::is_directory(entry.first, ec))
            throw Refused(entry.first.string() + " is a directory; nothing was written");
    }
    try {
        for (const auto& [path, bytes] : files_) {
            std::error_code ec;
            if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
            if (ec) throw Refused("cannot create " + path.parent_path().string());
            written.push_back(path);
            write_one(temp_name(path), bytes);
        }
        for (const fs::path& p : written) {
            std::error_code ec;
            fs::rename(temp_name(p), p, ec);
            if (ec) throw Refused("cannot replace " + p.string() + ": " + ec.message());
        }
    } catch (...) {
        discard();
        throw;
    }
}

}  // namespace tvxdb
