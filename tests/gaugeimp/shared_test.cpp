// GAUGEIMP's save on a shared database: the study and its sample flags change together through
// the journal, whatever stops the save, and a lock another program holds is error 70's trap
// line, after which F10 saves once the lock is gone.
#include <gtest/gtest.h>

#include "fixture.h"
#include "pc/keys.h"
#include "support/lock_holder.h"

namespace {

using gaugeimp_test::Database;
using gaugeimp_test::gauge_file;
using gaugeimp_test::key;
using gaugeimp_test::name_files;
using Keys = std::vector<std::string>;

const std::string f2 = key(pc::key::f2), f10 = key(pc::key::f10);

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Study 1 with two samples and their flags, and a gauge file of three more.
struct Shared : Database {
    Shared() {
        product({2}, 2, 2);
        write("CTLDATA/A/CTLX-1.1", std::string(2 * 45, 'N'));
        gauge("A.TXT", gauge_file(3, 2));
    }
};

// Every open and write of the save failing in turn, left by the trap's way out (F2 on a device
// failure, F10 on a full disk), and the flag file refused (error 70 at its open): the study and
// the flags are both as they were, or both hold the three new samples.
TEST(SharedSave, AFailureAnywhereLeavesTheStudyAndItsFlagsTogether) {
    for (const char* rule : {"open=70@", "write=71@", "write=61@", "write=70@"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(rule + std::to_string(n));
            ASSERT_LT(n, 40) << "the save never completed";
            Shared db;
            const auto r =
                db.run(name_files({"G:\\A.TXT"}) + Keys{f2, f10}, rule + std::to_string(n));
            const std::size_t samples = db.samples().size(), flags = db.flags().size();
            EXPECT_TRUE((samples == 2 && flags == 2) || (samples == 5 && flags == 5))
                << samples << " samples, " << flags << " flags";
            EXPECT_FALSE(db.exists("CTLDATA/TALVEX.JNL"));
            if (samples == 5 && r.started == "chained start KX-ENT") break;
        }
    }
}

TEST(SharedSave, ALockHeldElsewhereIsError70AndF10SavesOnceItIsGone) {
    Shared db;
    db.lock_wait_s = 0.1;
    support::LockHolder other((db.root / "CTLDATA/TALVEX.LCK").string());
    ASSERT_TRUE(other.locked());
    std::vector<std::string> line_at_wait;
    db.at_key_wait = [&](const std::vector<std::string>& rows) {
        line_at_wait.push_back(rows[24]);
        if (rows[24].find("DISK ERROR") != std::string::npos) other.release();
    };
    const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{f10});
    ASSERT_FALSE(line_at_wait.empty());
    EXPECT_EQ(line_at_wait.back().substr(2, 50),
              "DISK ERROR, CORRECT AND PRESS <F10>  or  <F2> EXIT");
    EXPECT_EQ(r.started, "chained start KX-ENT");
    EXPECT_EQ(db.samples().size(), 5u);
    EXPECT_EQ(db.flags().size(), 5u);
}

TEST(SharedSave, F2WhileTheLockIsHeldChangesNothing) {
    Shared db;
    db.lock_wait_s = 0;
    support::LockHolder other((db.root / "CTLDATA/TALVEX.LCK").string());
    const std::string study = db.study_bytes();
    const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{f2});
    EXPECT_EQ(r.started, "chained start KX-ENT");
    EXPECT_EQ(db.study_bytes(), study);
    EXPECT_EQ(db.flags().size(), 2u);
}

}  // namespace
