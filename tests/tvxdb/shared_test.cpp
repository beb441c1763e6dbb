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

// A change left half-way in each database: every command that only reads shows the files as
// they are, keeps the journals and says so; the next command that changes a database puts its
// old bytes back.
TEST(TvxdbShared, CommandsThatOnlyReadLeaveAJournalAndSaySo) {
    Demo demo;
    const fs::path quality = demo.dir / "CTLDATA";
    const tvxdb_test::Tree clean = tvxdb_test::snapshot(demo.dir);
    // What a killed import leaves: the study grown by a record, the journal of its old length.
    const auto leave_half_way = [](const fs::path& folder, const std::string& name, int length) {
        const auto old_size = fs::file_size(folder / name);
        std::ofstream(folder / name, std::ios::app) << std::string(length, 'X');
        std::ofstream(folder / "TALVEX.JNL")
            << "TALVEX JOURNAL 1\nFILE " << length << " " << old_size << " " << name << "\nEND 1\n";
    };
    const fs::path study = demo.data / "W-1-1", samples = quality / "A/CTL-1.1";
    leave_half_way(demo.data, "W-1-1", 240);
    leave_half_way(quality, "A/CTL-1.1", 150);  // four characteristics
    const tvxdb_test::Tree left = tvxdb_test::snapshot(demo.dir);
    const std::vector<std::vector<std::string>> readers{
        {"show", demo.library()},    {"show", study.string()},   {"export-csv", study.string()},
        {"weibull", study.string()}, {"show", samples.string()}, {"export-csv", samples.string()},
        {"chart", samples.string()},
    };
    for (const auto& args : readers) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Tool t = tvxdb(args, demo.dir);
        EXPECT_EQ(tvxdb_test::snapshot(demo.dir), left);
        const fs::path folder = args[1].find("CTLDATA") != std::string::npos ? quality : demo.data;
        EXPECT_NE(t.err.find("a change was left half-way in " + folder.string()), std::string::npos)
            << t.err;
    }
    EXPECT_EQ(tvxdb(demo.new_part(), demo.dir).status, 0);
    EXPECT_EQ(tvxdb({"new-study", demo.dir.string(), "A", "1", "--kind", "CTL"}, demo.dir).status,
              0);
    tvxdb_test::Tree now = tvxdb_test::snapshot(demo.dir);
    EXPECT_EQ(now.at("WDATA/W-1-1"), clean.at("WDATA/W-1-1"));
    EXPECT_EQ(now.at("CTLDATA/A/CTL-1.1"), clean.at("CTLDATA/A/CTL-1.1"));
    EXPECT_EQ(now.count("WDATA/TALVEX.JNL") + now.count("CTLDATA/TALVEX.JNL"), 0u);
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
