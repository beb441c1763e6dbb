// Helpers of the tvxdb tests: running the tool's command line in-process, and whole directory
// trees as maps of relative path to bytes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tvxdb_test {

struct ToolResult {
    int status = -1;
    std::string out, err;
};
ToolResult run_tvxdb(const std::vector<std::string>& args);

// The tool of the build as its own process (standard output dropped): its exit status,
// standard error and peak memory.
struct ProcessResult {
    int status = -1;  // 128 + signal when killed
    std::string err;
    long peak_kib = 0;
};
ProcessResult tvxdb_process(const std::vector<std::string>& args);

using Tree = std::map<std::string, std::string>;
Tree snapshot(const std::filesystem::path& dir);

// A fresh demo installation in a new temporary directory.
std::filesystem::path demo_dir();

}  // namespace tvxdb_test
