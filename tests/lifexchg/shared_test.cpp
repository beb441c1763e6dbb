// LIFEXCHG on a shared database: an import waits for another program's lock, shows error 70's
// line when the wait is over and imports after F10 once the lock is gone; a journal planted in
// the database folder that names a link out of it is never applied, and says why.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "exchange_fixture.h"
#include "support/lock_holder.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using exchange::Install;

struct Shared : Install {
    Shared() {
        library({{"PN-100-A", "TENSILE", {1, 0}}});
        study(1, 1, {{'F', 10.5f}});
        write("in.txt", "\"F\",1\r\n\"C\",2\r\n");
    }
    support::Env env(const char* lock_wait) const {
        return {{"TALVEX_PATH", (dir / "menu").string()}, {"TALVEX_LOCK_WAIT", lock_wait}};
    }
};

// Up to the import's store: part 1, study 1, a delimited file, its two fields mapped. The study
// is first read (under the database's lock) once the file is named.
const char* const to_file = "1<Enter>1<Enter>3<Enter>in.txt<Enter>";
const char* const mapped = "<Enter>1<Enter>2<Enter>";
const std::string to_store = std::string(to_file) + mapped;

TEST(SharedImport, ALockHeldElsewhereIsError70AndF10ImportsOnceItIsGone) {
    Shared install;
    support::LockHolder other((install.dir / "WDATA/TALVEX.LCK").string());
    ASSERT_TRUE(other.locked());
    support::RunningProgram lifexchg("LIFEXCHG", install.dir.string(), install.env("0.2"));
    lifexchg.type(to_file);
    // While it waits, standard error names the folder it waits for.
    ASSERT_TRUE(
        lifexchg.wait_for_err("LIFEXCHG: waiting for WDATA (in use by another program)", 10000));
    // Well past its wait of 0.2 seconds, the trap shows its line and waits for a key.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    lifexchg.type("<Dump>");
    other.release();
    lifexchg.type(std::string("<F10>") + mapped + "<Dump><Enter><Esc>");
    const support::RunResult r = lifexchg.finish();
    const auto screens = support::screens_of(r.transcript);
    ASSERT_GE(screens.size(), 2u) << r.transcript;
    EXPECT_NE(support::row_text(screens[0], 25).find("CORRECT AND PRESS < F10 > to Continue"),
              std::string::npos)
        << support::row_text(screens[0], 25);
    EXPECT_NE(r.transcript.find("2 RESULTS TRANSFERRED SUCCESSFULLY"), std::string::npos)
        << r.transcript;
    EXPECT_EQ(install.values(1, 1).size(), 3u);
    EXPECT_EQ(install.library_size(1, 1), 3);
}

TEST(SharedImport, ALockReleasedWithinTheWaitIsWaitedFor) {
    Shared install;
    support::LockHolder other((install.dir / "WDATA/TALVEX.LCK").string());
    support::RunningProgram lifexchg("LIFEXCHG", install.dir.string(), install.env("20"));
    lifexchg.type(to_store);
    ASSERT_TRUE(lifexchg.wait_for_err("waiting for WDATA", 10000));
    other.release();
    lifexchg.type("<Dump><Enter><Esc>");
    const support::RunResult r = lifexchg.finish();
    EXPECT_NE(r.transcript.find("2 RESULTS TRANSFERRED SUCCESSFULLY"), std::string::npos);
    EXPECT_EQ(install.library_size(1, 1), 3);
}

// A well-formed journal naming EVIL, a link in WDATA to a file outside: LIFEPLOT and LIFEXCHG
// leave the outside file and the journal as they are, and their host reason says why.
TEST(PlantedJournal, ANameThatIsALinkIsNeverAppliedAndSaysWhy) {
    Shared install;
    const fs::path outside = install.dir / "outside.txt";
    install.write("outside.txt", "the user's own file\n");
    fs::create_symlink(outside, install.dir / "WDATA/EVIL");
    const std::string journal =
        "TALVEX JOURNAL 1\nFILE 8 2 EVIL\nRECORD 1 1 6563686F20707721\nEND 2\n";
    install.write("WDATA/TALVEX.JNL", journal);
    for (const char* program : {"LIFEPLOT", "LIFEXCHG"}) {
        SCOPED_TRACE(program);
        const support::RunResult r =
            support::run_program(program, "<Dump><Esc>", install.dir.string(), install.env("1"));
        EXPECT_EQ(install.read("outside.txt"), "the user's own file\n");
        EXPECT_EQ(install.read("WDATA/TALVEX.JNL"), journal);
        EXPECT_NE(
            r.err.find("TALVEX.JNL: it names EVIL, which is a link; left in place, not applied"),
            std::string::npos)
            << r.err;
    }
}

}  // namespace
