#include "tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "files.h"
#include "support/run_program.h"

namespace tvxdb_test {

ToolResult run_tvxdb(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"tvxdb"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    ToolResult r;
    r.status = tvxdb::run_command(argv, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

Tree snapshot(const std::filesystem::path& dir) {
    Tree tree;
    // The lock file a change leaves (empty, never deleted) is no part of the database's data.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "TALVEX.LCK")
            tree[std::filesystem::relative(entry.path(), dir).string()] =
                tvxdb::read_whole(entry.path());
    return tree;
}

std::filesystem::path demo_dir() {
    const std::filesystem::path dir = std::filesystem::path(support::make_temp_dir()) / "demo";
    const ToolResult r = run_tvxdb({"demo", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir;
}

}  // namespace tvxdb_test
