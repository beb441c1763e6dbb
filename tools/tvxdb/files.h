// Host file helpers of the tool: whole-file reads, record splitting, and writes that land
// completely or not at all (each file written to a temporary name beside it, then renamed).
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "records.h"

namespace tvxdb {

namespace fs = std::filesystem;

// A refusal or failure the user is told about on standard error (exit status 1).
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string read_whole(const fs::path& path);  // Refused when it cannot be read
bool read_if_exists(const fs::path& path, std::string& out);
// The whole records of a file's bytes (a partial last record is left out).
std::vector<Bytes> split_records(const std::string& bytes, int record_length);
std::string join_records(const std::vector<Bytes>& records);

// Files to write together: every file goes to a temporary name first; only when all are written
// are they renamed into place. On any failure the temporaries are removed.
class FileSet {
  public:
    void add(const fs::path& path, std::string bytes);
    void add_records(const fs::path& path, const std::vector<Bytes>& records);
    void commit() const;
    const std::map<fs::path, std::string>& files() const { return files_; }

  private:
    std::map<fs::path, std::string> files_;
};

}  // namespace tvxdb
