// import-csv lands whole in the study and the library or not at all: a failure injected at
// every open and write, and a kill at every one of them followed by the next tvxdb that changes
// the database, leave both with all their old bytes or all the new ones; a study file that cannot
// be read is an error, never taken for an empty one.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "files.h"
#include "support/run_program.h"
#include "tool.h"
#include "tvx/weibull_db.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

namespace {

struct Tool {
    int status;
    std::string err;
};

// The tool as its own process, so that an injected kill ends only it.
Tool tvxdb_process(const std::string& faults, const std::vector<std::string>& args,
                   const fs::path& dir) {
    std::string line = "TALVEX_FAULTS='" + faults + "' '" + TALVEX_BIN_DIR + "/tvxdb'";
    for (const std::string& a : args) line += " '" + a + "'";
    line += " 2>'" + (dir / "err.txt").string() + "'";
    int raw = std::system(line.c_str());
    Tool t{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ""};
    std::ifstream in(dir / "err.txt");
    std::getline(in, t.err, '\0');
    fs::remove(dir / "err.txt");
    return t;
}

int library_size(const fs::path& data, int part, int study) {
    const auto records = tvxdb::split_records(tvxdb::read_whole(data / "LIBRARY.W"), 150);
    return tvx::decode_part(records.at(static_cast<std::size_t>(part)), tvx::Layout::current)
        .studies.at(static_cast<std::size_t>(study - 1))
        .StudySize;
}

int study_size(const fs::path& file) {
    const auto records = tvxdb::split_records(tvxdb::read_whole(file), 240);
    return records.size() < 2 ? 0 : tvx::get_i16(records[1], 38);
}

TEST(TvxdbAtomic, AFailureOrKillAtAnyOpenOrWriteLeavesOldOrNewBytes) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path csv = demo / "values.csv";
    std::ofstream(csv) << "value,state\n10,F\n20,C\n30,F\n";
    const fs::path bad = demo / "bad.csv";
    std::ofstream(bad) << "age,state\n";
    const fs::path study = demo / "WDATA/W-1-3";
    fs::copy(demo / "WDATA", demo / "OLD", fs::copy_options::recursive);
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo / "WDATA");
    ASSERT_EQ(run_tvxdb({"import-csv", csv.string(), study.string(), "--append"}).status, 0);
    const tvxdb_test::Tree after = tvxdb_test::snapshot(demo / "WDATA");
    ASSERT_NE(before, after);

    for (const char* rule :
         {"open=61@", "write=61@", "write=71@", "open=kill@", "write=kill@", "delete=kill@"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(rule + std::to_string(n));
            ASSERT_LT(n, 100) << "the import never completed";
            fs::remove_all(demo / "WDATA");
            fs::copy(demo / "OLD", demo / "WDATA", fs::copy_options::recursive);
            const Tool t =
                tvxdb_process(rule + std::to_string(n),
                              {"import-csv", csv.string(), study.string(), "--append"}, demo);
            if (t.status == 0) break;
            if (t.status == 1) {
                EXPECT_NE(t.err.find("nothing was changed"), std::string::npos) << t.err;
            }
            // A command that only reads shows the files as they are and puts nothing back; the
            // next command that changes the database (here one refused for its CSV) does.
            const tvxdb_test::Tree left = tvxdb_test::snapshot(demo / "WDATA");
            ASSERT_EQ(run_tvxdb({"show", (demo / "WDATA/LIBRARY.W").string()}).status, 0);
            EXPECT_EQ(tvxdb_test::snapshot(demo / "WDATA"), left);
            EXPECT_EQ(run_tvxdb({"import-csv", bad.string(), study.string(), "--append"}).status,
                      1);
            const tvxdb_test::Tree now = tvxdb_test::snapshot(demo / "WDATA");
            EXPECT_TRUE(now == before || now == after);
            EXPECT_EQ(library_size(demo / "WDATA", 1, 3), study_size(study));
        }
    }
}

// The samples of a quality study go out in large writes behind the old ones: a failure or kill
// at any write leaves the database's files with all their old bytes or all the new ones.
TEST(TvxdbAtomic, AQualityAppendStoppedAtAnyWriteLeavesOldOrNewBytes) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path csv = demo / "samples.csv";
    std::ofstream(csv) << "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c2 flag,c2 x1,c2 x2,"
                          "c3 flag,c3 x1,c3 x2\n"
                          ",01-02-1994,07:00,,T,1.5,1.25,T,2,2,S,,\n"
                          ",01-02-1994,08:00,,T,1.5,1.5,T,2,3,S,,\n";
    const fs::path bad = demo / "bad.csv";
    std::ofstream(bad) << "sample\n";
    const fs::path study = demo / "CTLDATA/B/CTL-1.2";
    fs::copy(demo / "CTLDATA", demo / "OLD", fs::copy_options::recursive);
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo / "CTLDATA");
    const std::vector<std::string> import{"import-csv", csv.string(), study.string(), "--append"};
    ASSERT_EQ(run_tvxdb(import).status, 0);
    const tvxdb_test::Tree after = tvxdb_test::snapshot(demo / "CTLDATA");
    ASSERT_NE(before, after);
    for (const char* rule : {"write=61@", "write=kill@", "open=kill@"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(rule + std::to_string(n));
            ASSERT_LT(n, 100) << "the import never completed";
            fs::remove_all(demo / "CTLDATA");
            fs::copy(demo / "OLD", demo / "CTLDATA", fs::copy_options::recursive);
            const Tool t = tvxdb_process(rule + std::to_string(n), import, demo);
            if (t.status == 0) break;
            // The next command that changes the database puts a change left half-way back.
            EXPECT_EQ(run_tvxdb({"import-csv", bad.string(), study.string(), "--append"}).status,
                      1);
            const tvxdb_test::Tree now = tvxdb_test::snapshot(demo / "CTLDATA");
            EXPECT_TRUE(now == before || now == after);
        }
    }
}

TEST(TvxdbAtomic, AStudyThatCannotBeReadIsNotReplaced) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path csv = demo / "values.csv";
    std::ofstream(csv) << "value,state\n10,F\n";
    const fs::path study = demo / "WDATA/W-1-3";
    fs::remove(study);
    ASSERT_EQ(::mkfifo(study.c_str(), 0600), 0);  // a study that opens but is no file
    const auto fifo = run_tvxdb({"import-csv", csv.string(), study.string()});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_NE(fifo.err.find("cannot read " + study.string()), std::string::npos) << fifo.err;
    EXPECT_TRUE(fs::is_fifo(study));

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    fs::remove(study);
    std::ofstream(study) << std::string(480, ' ');
    fs::permissions(study, fs::perms::none);
    const auto locked = run_tvxdb({"import-csv", csv.string(), study.string()});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("Permission denied"), std::string::npos) << locked.err;
}

}  // namespace

// A study or library replaced by a link to a file outside the database is refused for writing,
// the link named; the file it points to keeps its bytes and the rest of the database too.
TEST(TvxdbAtomic, ALinkInPlaceOfADatabaseFileIsNeverWrittenThrough) {
    const std::string quality_csv =
        "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c2 flag,c2 x1,c2 x2,c3 flag,c3 x1,c3 x2\n"
        "1,01-02-1994,07:00,,T,1.5,1.25,T,2,2,S,,\n";
    const struct {
        const char* link;
        const char* study;
        std::string csv;
    } cases[] = {
        {"WDATA/W-1-3", "WDATA/W-1-3", "value,state\n10,F\n"},
        {"WDATA/LIBRARY.W", "WDATA/W-1-3", "value,state\n10,F\n"},
        {"CTLDATA/B/CTL-1.3", "CTLDATA/B/CTL-1.3", quality_csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const fs::path demo = tvxdb_test::demo_dir();
        const fs::path outside = fs::path(support::make_temp_dir()) / "outside";
        if (fs::exists(demo / c.link)) {
            fs::copy_file(demo / c.link, outside);
            fs::remove(demo / c.link);
        } else {
            std::ofstream(outside) << "notes of someone else\n";  // a new study's name
        }
        fs::create_symlink(outside, demo / c.link);
        const std::string outside_bytes = tvxdb::read_whole(outside);
        std::ofstream(demo / "in.csv", std::ios::binary) << c.csv;
        const auto before = tvxdb_test::snapshot(demo);
        const auto r =
            run_tvxdb({"import-csv", (demo / "in.csv").string(), (demo / c.study).string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("error 75: open for writing " + (demo / c.link).string() +
                             ": a symbolic link to " + outside.string()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
        EXPECT_EQ(tvxdb::read_whole(outside), outside_bytes);
        EXPECT_TRUE(fs::is_symlink(demo / c.link));
        EXPECT_TRUE(tvxdb_test::snapshot(demo) == before);
    }
}
