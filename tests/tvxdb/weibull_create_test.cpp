// New Weibull parts and studies and the estimation report: what the commands write reads back
// with the shared codecs, the published rank examples come out of `tvxdb weibull`, and every
// refusal leaves the database as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "files.h"
#include "support/run_program.h"
#include "tool.h"
#include "tvx/weibull_db.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

namespace {

// The folder must exist already, and a file of the same name is replaced.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The vector counts from 0: a library's header is element 0 and part n is element n, while a
// study's header, in its second record, is element 1.
std::vector<tvx::Bytes> records(const fs::path& path, int length) {
    return tvxdb::split_records(tvxdb::read_whole(path), length);
}

// A new library holding one part with one study filled from `csv`; returns the study's path.
fs::path study_of(const fs::path& dir, const std::string& csv) {
    // The directory must not hold a library yet. Only then do the new part and the new study both
    // get number 1, which the returned name W-1-1 relies on.
    const std::string library = (dir / "LIBRARY.W").string();
    EXPECT_EQ(run_tvxdb({"new-weibull-part", library, "--part", "P", "--char", "C"}).status, 0);
    EXPECT_EQ(run_tvxdb({"new-weibull-study", library, "1"}).status, 0);
    write(dir / "values.csv", csv);
    const auto r =
        run_tvxdb({"import-csv", (dir / "values.csv").string(), (dir / "W-1-1").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir / "W-1-1";
}

// The number that follows `"name":` in a JSON text.
double json_field(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    // A missing name is recorded as a failure and read as 0, so that no unrelated text is parsed
    // as a number. The 3 below skips the two quotes and the colon.
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    return at == std::string::npos ? 0 : std::stod(json.substr(at + name.size() + 3));
}

// Values come in the order of the text, so front and back are the first and last rows of the
// report. A name that does not occur gives an empty list.
std::vector<double> json_all(const std::string& json, const std::string& name) {
    std::vector<double> out;
    const std::string key = "\"" + name + "\":";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        out.push_back(std::stod(json.substr(at + key.size())));
    return out;
}

}  // namespace

TEST(TvxdbWeibullCreate, NewLibraryPartAndStudyReadBackAsTheProgramsReadThem) {
    const fs::path dir = fs::path(support::make_temp_dir()) / "WDATA";
    fs::create_directories(dir);
    const std::string library = (dir / "LIBRARY.W").string();
    auto r = run_tvxdb({"new-weibull-part", library, "--part", "SEAL-7", "--char", "LEAK"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "part 1 added to " + library + "\n");
    // Options are accepted with an equals sign as well as with the value as the next argument.
    ASSERT_EQ(run_tvxdb({"new-weibull-part", library, "--part=PUMP", "--char=WEAR"}).status, 0);
    r = run_tvxdb({"new-weibull-study", library, "2", "--date", "03-14-2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "study 1 of part 2 added: " + (dir / "W-2-1").string() + "\n");
    ASSERT_EQ(run_tvxdb({"new-weibull-study", library, "2", "--date", "03-15-2026"}).status, 0);

    const auto lib = records(library, tvx::library_record_length);
    ASSERT_EQ(lib.size(), 3u);
    const tvx::LibraryHeader header = tvx::decode_library_header(lib[0]);
    EXPECT_EQ(header.PartCount, 2);
    EXPECT_EQ(header.layout(), tvx::Layout::current);
    const tvx::PartRecord first = tvx::decode_part(lib[1], tvx::Layout::current);
    // Texts are stored at full width: SEAL-7 is padded to 16 characters and LEAK to 10.
    EXPECT_EQ(first.PartNumber, "SEAL-7          ");
    EXPECT_EQ(first.CharTested, "LEAK      ");
    EXPECT_EQ(first.PartStudyCount, 0);
    const tvx::PartRecord second = tvx::decode_part(lib[2], tvx::Layout::current);
    ASSERT_EQ(second.PartStudyCount, 2);
    EXPECT_EQ(second.studies[0].StudyDate, "03-14-2026");
    EXPECT_EQ(second.studies[1].StudyDate, "03-15-2026");
    // The number of values is kept twice, as StudySize in the library and as N in the study file.
    // A new study must have 0 in both.
    EXPECT_EQ(second.studies[1].StudySize, 0);
    for (const char* name : {"W-2-1", "W-2-2"}) {
        const auto study = records(dir / name, tvx::study_record_length);
        ASSERT_EQ(study.size(), 2u) << name;
        EXPECT_EQ(tvx::decode_weibull_study_header(study[1]).N, 0);
        EXPECT_EQ(study[1][40], ' ') << "the current layout's blank behind N";
    }
    EXPECT_FALSE(fs::exists(dir / "TALVEX.JNL"));
}

TEST(TvxdbWeibullCreate, ThePublishedRankExamplesComeOutOfTheReport) {
    // Ten failures: Bernard's ranks (i - 0.3) / 10.4; stored out of order, ranked by age.
    std::string ten = "value,state\n";
    for (int age : {500, 100, 300, 200, 400, 1000, 600, 800, 700, 900})
        ten += std::to_string(age) + ",F\n";
    const std::string out =
        run_tvxdb({"weibull", study_of(support::make_temp_dir(), ten).string(), "--json"}).out;
    EXPECT_EQ(json_field(out, "failures"), 10);
    EXPECT_EQ(json_field(out, "suspensions"), 0);
    const std::vector<double> median = json_all(out, "median_rank");
    ASSERT_EQ(median.size(), 10u) << out;
    // The first rank is (1 - 0.3) / 10.4 = 0.0673 and the last is (10 - 0.3) / 10.4 = 0.9327.
    EXPECT_NEAR(median.front(), 0.0673, 5e-5);
    EXPECT_NEAR(median.back(), 0.9327, 5e-5);
    EXPECT_EQ(json_all(out, "age").front(), 100);

    // C, F, F, C, F: Johnson's adjusted ranks 1.2, 2.4, 4.2.
    const fs::path dir = support::make_temp_dir();
    // Each failure adds (n + 1 - previous rank) / (1 + values left, itself included). With n = 5,
    // age 20 gets 6 / 5 = 1.2, age 30 adds (6 - 1.2) / 4 = 1.2 for 2.4, and age 50 adds (6 - 2.4)
    // / 2 = 1.8 for 4.2. Suspensions get no rank but raise the steps after them.
    const fs::path study = study_of(dir, "value,state\n10,C\n20,F\n30,F\n40,C\n50,F\n");
    const std::string json = run_tvxdb({"weibull", study.string(), "--json"}).out;
    const std::vector<double> adjusted = json_all(json, "adjusted_rank");
    ASSERT_EQ(adjusted.size(), 3u) << json;
    EXPECT_NEAR(adjusted[0], 1.2, 1e-5);
    EXPECT_NEAR(adjusted[1], 2.4, 1e-5);
    EXPECT_NEAR(adjusted[2], 4.2, 1e-5);
    EXPECT_EQ(json_field(json, "values"), 5);
    EXPECT_EQ(json_field(json, "suspensions"), 2);
    // The line's figures agree with each other: B10 is where the line crosses 10 %.
    const double b = json_field(json, "slope"), eta = json_field(json, "characteristic_life");
    // Setting 1 - exp(-(t / eta)^b) to 0.1 and solving for t gives this expression. The tolerance
    // grows with eta because the life is in the same unit.
    EXPECT_NEAR(json_field(json, "b10_life"), eta * std::pow(-std::log(0.9), 1 / b), 1e-3 * eta);
    EXPECT_GT(json_field(json, "correlation"), 0.9);
    EXPECT_LE(json_field(json, "correlation"), 1.0);

    // The text form names the same figures.
    const auto text = run_tvxdb({"weibull", study.string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("5 values, 3 failures, 2 suspensions"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("slope (shape)"), std::string::npos);

    // The minimum life: above it the ages shift; at a value's age the plot refuses, and so does
    // the report.
    const auto shifted = run_tvxdb({"weibull", study.string(), "--minimum-life", "5", "--json"});
    EXPECT_EQ(shifted.status, 0);
    EXPECT_NE(json_field(shifted.out, "slope"), b);
    // The youngest value, at age 10, is a suspension. It blocks this minimum life all the same, so
    // the limit holds for suspended values as well as failures.
    const auto below = run_tvxdb({"weibull", study.string(), "--minimum-life", "10"});
    EXPECT_EQ(below.status, 1);
    EXPECT_NE(below.err.find("not above the minimum life 10"), std::string::npos) << below.err;
}

TEST(TvxdbWeibullCreate, AStudyWithoutALineReportsItsRanksOnly) {
    // One failure gives a single point, which cannot fix a line. The report still succeeds and
    // gives null in place of the line's figures.
    const fs::path study = study_of(support::make_temp_dir(), "value,state\n10,C\n20,F\n");
    const auto r = run_tvxdb({"weibull", study.string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"line\":null"), std::string::npos) << r.out;
    EXPECT_NE(run_tvxdb({"weibull", study.string()}).out.find("no fitted line"), std::string::npos);
}

TEST(TvxdbWeibullCreate, RefusalsSayWhyAndWriteNothing) {
    const fs::path demo = tvxdb_test::demo_dir();
    const std::string library = (demo / "WDATA/LIBRARY.W").string();
    fs::create_directories(demo / "FULL");
    // This library is a header without any part records, so the refusal has to come from the count
    // of 999 in it.
    tvx::Bytes header = tvx::encode_library_header({999, 'T'});
    write(demo / "FULL/LIBRARY.W", std::string(header.begin(), header.end()));
    fs::create_directories(demo / "FOLDER/LIBRARY.W");
    fs::create_directories(demo / "WDATA/W-1-4");  // where part 1's next study would go
    // This is the name part 2's next study would take. The command must look at the file itself,
    // since the library does not list it.
    write(demo / "WDATA/W-2-3", "data no library lists");
    // Taken after the obstacles above are in place, so they count as part of the state to be kept.
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo);
    // The two overlong texts have 17 and 11 characters, one more than their fields hold.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"new-weibull-part", (demo / "FULL/LIBRARY.W").string(), "--part", "X", "--char", "Y"},
         "is full: it holds 999 parts"},
        {{"new-weibull-study", library, "3"}, "part 3 is full: it holds 9 studies"},
        {{"new-weibull-part", (demo / "WOLD/LIBRARY.W").string(), "--part", "X", "--char", "Y"},
         "older layout"},
        {{"new-weibull-study", (demo / "WOLD/LIBRARY.W").string(), "1"}, "older layout"},
        {{"new-weibull-part", library, "--part", "SEVENTEEN-LETTERS", "--char", "Y"},
         "longer than 16 characters"},
        {{"new-weibull-part", library, "--part", "X", "--char", "ELEVEN-CHAR"},
         "longer than 10 characters"},
        {{"new-weibull-part", library, "--part", "  ", "--char", "Y"}, "part number is empty"},
        {{"new-weibull-part", (demo / "FOLDER/LIBRARY.W").string(), "--part", "X", "--char", "Y"},
         "is a directory"},
        {{"new-weibull-study", library, "1"}, "W-1-4 is a directory"},
        {{"new-weibull-study", library, "2"}, "exists and holds data"},
        {{"new-weibull-study", library, "4"}, "has no part 4"},
        {{"new-weibull-study", library, "1", "--date", "13-01-2026"}, "is not a date"},
        {{"new-weibull-study", library, "1", "--date", "1-1-2026"}, "is not a date"},
        {{"new-weibull-study", (demo / "NONE/LIBRARY.W").string(), "1"}, "No such file"},
    };
    for (const auto& c : cases) {
        const auto r = run_tvxdb(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Compared after every case rather than once at the end, so a stray write is blamed on the
        // command that made it and cannot affect the next case.
        EXPECT_EQ(tvxdb_test::snapshot(demo), before) << c.says;
    }
    // Status 2 is for a command line that is itself malformed: a missing option, a missing value
    // or a word where a number belongs. A well-formed request that is refused gives 1, as in the
    // cases above.
    EXPECT_EQ(run_tvxdb({"new-weibull-part", library, "--part", "X"}).status, 2);
    EXPECT_EQ(run_tvxdb({"new-weibull-study", library, "one"}).status, 2);
    EXPECT_EQ(run_tvxdb({"weibull", "W-1-1", "--minimum-life", "ten"}).status, 2);
    EXPECT_EQ(run_tvxdb({"new-weibull-part", library, "--part"}).status, 2);
}

TEST(TvxdbWeibullCreate, AFailedWriteOfANewStudyLeavesNothingBehind) {
    const fs::path demo = tvxdb_test::demo_dir();
    const std::string library = (demo / "WDATA/LIBRARY.W").string();
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo);
    int n = 1;
    for (;; ++n) {
        // The cap ends the loop if the command keeps failing whatever n is.
        ASSERT_LT(n, 50) << "the study was never written";
        // Each round raises n by one and tries again until the command gets through. The variable
        // is set only around that call, so the test's own file access runs without the rule.
        const std::string rule = "write=61@" + std::to_string(n);
        ::setenv("TALVEX_FAULTS", rule.c_str(), 1);
        const auto r = run_tvxdb({"new-weibull-study", library, "1", "--date", "01-02-2026"});
        ::unsetenv("TALVEX_FAULTS");
        if (r.status == 0) break;
        EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << rule << ": " << r.err;
        // An unchanged tree is also what lets the next round reuse the same demo: the new study
        // must be W-1-4 each time.
        EXPECT_EQ(tvxdb_test::snapshot(demo), before) << rule;
        EXPECT_FALSE(fs::exists(demo / "WDATA/W-1-4")) << rule;
    }
    // Rounds count from 1 and the last one succeeds, so more than 3 means that at least three
    // attempts failed and were checked.
    EXPECT_GT(n, 3) << "failures were injected on the way";
    // The successful round must leave a complete new study, which is two records long.
    EXPECT_EQ(tvxdb::read_whole(demo / "WDATA/W-1-4").size(), 2u * tvx::study_record_length);
}
