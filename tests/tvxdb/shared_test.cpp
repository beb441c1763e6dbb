// tvxdb on a shared database: a change waits for a lock another program holds, goes on when it
// is released within TALVEX_LOCK_WAIT, and else says the folder is in use and changes nothing;
// the commands that only read put no journal back and say a change was left half-way; a
// planted journal naming a link out of the folder is never applied.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "files.h"
#include "support/lock_holder.h"
#include "tool.h"

namespace fs = std::filesystem;

namespace {

struct Tool {
    int status;
    std::string out, err;
};

// The tool as its own process (the lock is a process's), with TALVEX_LOCK_WAIT set.
Tool tvxdb(const std::vector<std::string>& args, const fs::path& dir, const char* wait = "0.2") {
    std::string line = "TALVEX_LOCK_WAIT=" + std::string(wait) + " '" + TALVEX_BIN_DIR + "/tvxdb'";
    for (const std::string& a : args) line += " '" + a + "'";
    line += " >'" + (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int raw = std::system(line.c_str());
    Tool t{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ""};
    std::ifstream out(dir / "out.txt"), err(dir / "err.txt");
    std::getline(out, t.out, '\0');
    std::getline(err, t.err, '\0');
    fs::remove(dir / "out.txt");
    fs::remove(dir / "err.txt");
    return t;
}

struct Demo {
    fs::path dir = tvxdb_test::demo_dir();
    fs::path data = dir / "WDATA";
    std::string library() const { return (data / "LIBRARY.W").string(); }
    std::vector<std::string> new_part() const {
        return {"new-weibull-part", library(), "--part", "SEAL-9", "--char", "LEAK"};
    }
};

TEST(TvxdbShared, AChangeWaitsForTheLockThenSaysTheFolderIsInUseAndChangesNothing) {
    Demo demo;
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo.data);
    support::LockHolder other((demo.data / "TALVEX.LCK").string());
    ASSERT_TRUE(other.locked());
    const Tool t = tvxdb(demo.new_part(), demo.dir);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(
        t.err.find("tvxdb: waiting for " + demo.data.string() + " (in use by another program)"),
        std::string::npos)
        << t.err;
    EXPECT_NE(t.err.find(demo.data.string() + " is in use by another program"), std::string::npos)
        << t.err;
    EXPECT_EQ(tvxdb_test::snapshot(demo.data), before);
}

TEST(TvxdbShared, AChangeGoesOnWhenTheLockIsReleasedWithinTheWait) {
    Demo demo;
    support::LockHolder other((demo.data / "TALVEX.LCK").string());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    const Tool t = tvxdb(demo.new_part(), demo.dir, "20");
    releaser.join();
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.out.find("added"), std::string::npos);
}

// A change left half-way: every command that only reads shows the files as they are, keeps
// the journal and says so; the next command that changes the database puts the old bytes back.
TEST(TvxdbShared, CommandsThatOnlyReadLeaveAJournalAndSaySo) {
    Demo demo;
    const tvxdb_test::Tree clean = tvxdb_test::snapshot(demo.data);
    // What a killed import leaves: the study grown by a page, the journal of its old length.
    const fs::path study = demo.data / "W-1-1";
    const auto old_size = fs::file_size(study);
    std::ofstream(study, std::ios::app) << std::string(240, 'X');
    std::ofstream(demo.data / "TALVEX.JNL")
        << "TALVEX JOURNAL 1\nFILE 240 " << old_size << " W-1-1\nEND 1\n";
    const tvxdb_test::Tree left = tvxdb_test::snapshot(demo.data);
    const std::vector<std::vector<std::string>> readers{
        {"show", demo.library()},
        {"show", study.string()},
        {"export-csv", study.string()},
        {"weibull", study.string()},
        {"chart", (demo.dir / "CTLDATA/A/CTL-1.1").string()},
    };
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0]);
        const Tool t = tvxdb(args, demo.dir);
        EXPECT_EQ(tvxdb_test::snapshot(demo.data), left);
        if (args[0] != "chart") {
            EXPECT_NE(t.err.find("a change was left half-way in " + demo.data.string()),
                      std::string::npos)
                << t.err;
        }
    }
    EXPECT_EQ(tvxdb(demo.new_part(), demo.dir).status, 0);
    tvxdb_test::Tree now = tvxdb_test::snapshot(demo.data);
    EXPECT_EQ(now.at("W-1-1"), clean.at("W-1-1"));
    EXPECT_EQ(now.count("TALVEX.JNL"), 0u);
}

// A well-formed journal naming EVIL, a link in WDATA to a file outside: nothing applies it,
// the outside file stays byte for byte, and the refusal says why.
TEST(TvxdbShared, AJournalNamingALinkIsNeverApplied) {
    Demo demo;
    const fs::path outside = demo.dir / "outside.txt";
    std::ofstream(outside) << "the user's own file\n";
    fs::create_symlink(outside, demo.data / "EVIL");
    const std::string journal =
        "TALVEX JOURNAL 1\nFILE 8 2 EVIL\nRECORD 1 1 6563686F20707721\nEND 2\n";
    std::ofstream(demo.data / "TALVEX.JNL") << journal;
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo.data);
    EXPECT_EQ(tvxdb({"show", demo.library()}, demo.dir).status, 0);
    const Tool t = tvxdb(demo.new_part(), demo.dir);
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.err.find("it names EVIL, which is a link; left in place, not applied"),
              std::string::npos)
        << t.err;
    EXPECT_EQ(tvxdb_test::snapshot(demo.data), before);
    EXPECT_EQ(tvxdb_test::snapshot(demo.dir).at("outside.txt"), "the user's own file\n");
}

}  // namespace
