/*
 * Runs the tool for the tests and reads back what it leaves on disk. A command runs either inside
 * the test process, with both streams captured as text, or as a separate process, whose peak
 * memory can then be measured. Demo folders are made with the tool's own demo command, and
 * comparing two snapshots of a folder shows whether a command changed any file's bytes.
 */
#include "tool.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

ProcessResult tvxdb_process(const std::vector<std::string>& args) {
    const std::string err_path = support::make_temp_dir() + "/stderr";
    const std::string exe = std::string(TALVEX_BIN_DIR) + "/tvxdb";
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in `all`, which must not change until execv has run.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Output is discarded and errors go to a file, so the child cannot block on a full pipe
        // while the parent only waits.
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = ::open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || ::dup2(err, 2) < 0 || ::dup2(out, 1) < 0) ::_exit(127);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ProcessResult r;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, so earlier children do not affect the peak.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return r;
    // A child ended by a signal gives 128 plus its number, as in a shell: signal 9 gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peak_kib = usage.ru_maxrss;
    r.err = support::read_file(err_path);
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
