// An import lands whole in the study and the library or not at all: a failure injected at every
// open and write of a DIF and a delimited import, and a kill at every one of them followed by a
// start of LIFEPLOT, leave both files with all their old bytes or all the new ones.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exchange_fixture.h"
#include "support/sanitizers.h"

namespace {

using exchange::Install;
using exchange::Value;
using Database = std::vector<std::pair<std::string, std::string>>;

struct Exchange : Install {
    Exchange() {
        library({{"PN-100-A", "TENSILE", {3, 0}}});
        study(1, 1, {{'C', 125.5f}, {'F', 0.5f}, {' ', -3.0f}});
        // 40 values behind three: both value pages change, record 2 and the library record too.
        write("in.txt", lines(40));
        write("in.dif", dif(40));
    }
    static std::string lines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "\"F\"," + std::to_string(i) + "\r\n";
        return text;
    }
    static std::string dif(int n) {
        std::string text = "TABLE\r\n0,1\r\n\"\"\r\nTUPLES\r\n0," + std::to_string(n) +
                           "\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
        for (int i = 1; i <= n; ++i)
            text += "-1,0\r\nBOT\r\n1,0\r\n\"S\"\r\n0," + std::to_string(i) + "\r\nV\r\n";
        return text + "-1,0\r\nEOD\r\n";
    }
};

struct Import {
    const char* name;
    std::string keys;
};
const Import imports[] = {
    {"DIF", "1<Enter>1<Enter>1<Enter>in.dif<Enter><Enter>1<Enter>2<Enter><Dump><Enter><Esc>"},
    {"delimited", "1<Enter>1<Enter>3<Enter>in.txt<Enter><Enter>1<Enter>2<Enter><Dump><Enter><Esc>"},
};

bool completed(const support::RunResult& result) {
    return result.transcript.find("RESULTS TRANSFERRED SUCCESSFULLY") != std::string::npos;
}

// The database after a clean import, to compare with.
Database imported(const Import& import) {
    Exchange install;
    support::RunResult result = install.run(import.keys);
    EXPECT_TRUE(completed(result)) << result.transcript;
    EXPECT_EQ(install.values(1, 1).size(), 43u);
    return install.database_files();
}

void expect_old_or_new(const Install& install, const Database& before, const Database& after) {
    Database now = install.database_files();
    EXPECT_TRUE(now == before || now == after) << "files left: " << now.size();
    EXPECT_EQ(install.library_size(1, 1), static_cast<int>(install.values(1, 1).size()));
}

support::RunResult start_lifeplot(const Install& install) {
    return support::run_program("LIFEPLOT", "<F2>", install.dir.string(),
                                {{"TALVEX_PATH", (install.dir / "menu").string()}});
}

// Each fault (`rule` with @N appended) from N = 1 until the import completes anyway.
template <typename Check>
void for_every_point(const Import& import, const std::string& rule, Check check) {
    for (int n = 1; n < 400; ++n) {
        SCOPED_TRACE(std::string(import.name) + " " + rule + std::to_string(n));
        Exchange install;
        support::RunResult result =
            install.run(import.keys, {{"TALVEX_FAULTS", rule + std::to_string(n)}});
        check(install, result);
        if (completed(result)) {
            std::printf("done at %d\n", n);
            return;
        }
    }
    ADD_FAILURE() << "the import never completed";
}

TEST(AtomicImport, AFailureAtAnyOpenOrWriteLeavesOldOrNewBytes) {
    for (const Import& import : imports) {
        const Database before = Exchange().database_files();
        const Database after = imported(import);
        for (const char* rule : {"open=61@", "write=61@", "write=71@", "open=71@"})
            for_every_point(import, rule, [&](const Install& install, const support::RunResult&) {
                expect_old_or_new(install, before, after);
            });
    }
}

TEST(AtomicImport, AKillAtAnyOpenOrWriteIsUndoneByTheNextStartOfLifeplot) {
    for (const Import& import : imports) {
        const Database before = Exchange().database_files();
        const Database after = imported(import);
        for (const char* rule : {"open=kill@", "write=kill@", "delete=kill@"})
            for_every_point(import, rule,
                            [&](const Install& install, const support::RunResult& result) {
                                if (completed(result)) return;
                                EXPECT_EQ(result.status, 128 + 9) << result.err;
                                start_lifeplot(install);
                                expect_old_or_new(install, before, after);
                            });
    }
}

// The source is read as a stream: a 64 MB file is imported (240 values, the rest counted as
// left out) in the memory of a small one.
TEST(BoundedMemory, A64MegabyteSourceIsImportedInUnder16Megabytes) {
    if (support::sanitized)
        GTEST_SKIP() << "the sanitizers' own memory is no measure of the program's";
    Exchange install;
    {
        // Written a block at a time: the test's own memory is the child's until it starts.
        std::ofstream out(install.dir / "in.txt", std::ios::binary);
        std::string block;
        for (int i = 0; i < 4096; ++i) block += "\"F\",123.5\r\n";
        for (std::size_t size = 0; size < (64u << 20); size += block.size()) out << block;
    }
    support::RunResult result = install.run(imports[1].keys);
    EXPECT_TRUE(completed(result)) << result.err;
    EXPECT_EQ(install.values(1, 1).size(), 240u);
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "kilobytes at the peak";
}

// The journal is rolled back only when it is whole: one cut short (or planted) is left alone.
TEST(AtomicImport, AJournalThatIsNotWholeIsLeftAlone) {
    Exchange install;
    install.write("WDATA/TALVEX.JNL", "TALVEX JOURNAL 1\nFILE 240 0 W-1-1\n");
    const Database before = install.database_files();
    start_lifeplot(install);
    EXPECT_EQ(install.database_files(), before);
}

}  // namespace
