// New quality products and studies and the chart report: what the commands write reads back
// with the shared codecs, the demo's zone test product gives each study's rule, and every
// refusal leaves the database as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "files.h"
#include "support/run_program.h"
#include "tool.h"
#include "tvx/quality_db.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

namespace {

// Creates missing parent directories and replaces an existing file. Binary mode keeps line ends
// and encoded records byte for byte.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<tvx::Bytes> records(const fs::path& path, int length) {
    return tvxdb::split_records(tvxdb::read_whole(path), length);
}

// The rows complement each other: the first has a nominal but no limits, the second limits but no
// nominal. The second name needs quotes for its comma and fills the 15 characters a name may have.
const char* const two_chars =
    "name,description,nominal,plus,minus,digits,decimals,lcl x,ucl x,ucl r\n"
    "BORE DIA,MM,12.5,0.05,0.05,2,3,,,\n"
    "\"LENGTH, OVERALL\",MM,,40.2,39.8,2,2,39.9,40.1,0.3\n";

// Each option is followed directly by its value, which the refusal test relies on to swap single
// values. The volume is given in lower case, yet the product must land in volume A.
std::vector<std::string> product_args(const fs::path& dir, const fs::path& csv,
                                      const std::string& kind = "CTL") {
    return {"new-product", dir.string(),    "a",         "--kind", kind,  "--product",
            "BRACKET-22",  "--sample-size", "3",         "--id",   "B22", "--study-label",
            "LOT",         "--chars",       csv.string()};
}

// The files that differ between two snapshots, for a readable failure.
std::string changed(const tvxdb_test::Tree& before, const tvxdb_test::Tree& after) {
    // An empty result means equal trees. New and altered files come from the first loop, removed
    // ones from the second.
    std::string names;
    for (const auto& [name, bytes] : after)
        if (!before.contains(name) || before.at(name) != bytes) names += name + " ";
    for (const auto& entry : before)
        if (!after.contains(entry.first)) names += entry.first + " (removed) ";
    return names;
}

}  // namespace

// Two identical products are created, and both studies go to the second. Product 1 must still show
// no studies, which proves that the right library record was updated.
TEST(TvxdbQualityCreate, NewProductAndStudiesReadBackAsTheProgramsReadThem) {
    const fs::path dir = support::make_temp_dir();
    write(dir / "chars.csv", two_chars);
    // The kind in lower case must reach the same database as the upper-case one in the next call,
    // which therefore becomes product 2.
    auto r = run_tvxdb(product_args(dir, dir / "chars.csv", "mvg"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "product 1 added to volume A of MVG\n");
    ASSERT_EQ(run_tvxdb(product_args(dir, dir / "chars.csv", "MVG")).status, 0);
    r = run_tvxdb({"new-study", dir.string(), "A", "2", "--kind", "MVG", "--attribute", "LOT-7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "study 1 of product 2 added\n");
    ASSERT_EQ(run_tvxdb({"new-study", dir.string(), "A", "2", "--kind", "MVG"}).status, 0);

    const auto library = records(dir / "MVGDATA/MVG-LIB.A", 100);
    ASSERT_EQ(library.size(), 2u);
    const tvx::LibraryRecord p = tvx::decode_library_record(library[1]);
    EXPECT_FALSE(p.deleted());
    // Text fields have a fixed width and come back padded with blanks: 16 characters for the
    // product, 8 for the identification and 10 for the study label.
    EXPECT_EQ(p.ProductText, "BRACKET-22      ");
    EXPECT_EQ(p.IdentificationText, "B22     ");
    EXPECT_EQ(p.StudyLabel1, "LOT       ");
    EXPECT_EQ(p.CharCount, 2);
    EXPECT_EQ(p.SampleSize, 3);
    EXPECT_EQ(p.StudyCount, 2);
    EXPECT_EQ(tvx::decode_library_record(library[0]).StudyCount, 0);

    const auto chars = records(dir / "MVGDATA/A/MVG-2", 100);
    ASSERT_EQ(chars.size(), 2u);
    const tvx::CharacteristicRecord bore = tvx::decode_characteristic_record(chars[0]);
    EXPECT_EQ(bore.CharName, "BORE DIA       ");
    EXPECT_EQ(bore.CharDescription, "MM        ");
    EXPECT_FLOAT_EQ(bore.Nominal, 12.5f);
    EXPECT_FLOAT_EQ(bore.PlusTolerance, 0.05f);
    EXPECT_EQ(bore.DigitsLeft, 2);
    EXPECT_EQ(bore.DecimalPlaces, 3);
    // Limit columns left empty must be stored as not set. A 0 would be taken for a real limit.
    for (float v : bore.StoredValues) EXPECT_TRUE(tvx::is_not_set(v));
    const tvx::CharacteristicRecord length = tvx::decode_characteristic_record(chars[1]);
    EXPECT_EQ(length.CharName, "LENGTH, OVERALL");
    EXPECT_TRUE(tvx::is_not_set(length.Nominal));
    EXPECT_FLOAT_EQ(length.MinusTolerance, 39.8f);
    // Entries 2, 3 and 4 hold the last three columns of the CSV, in the same order.
    EXPECT_FLOAT_EQ(length.StoredValues[2], 39.9f);
    EXPECT_FLOAT_EQ(length.StoredValues[3], 40.1f);
    EXPECT_FLOAT_EQ(length.StoredValues[4], 0.3f);

    // The record length depends on the number of characteristics, so it is worked out for 2 before
    // the file is split.
    const auto study = records(dir / "MVGDATA/A/MVG-2.1", tvx::quality_study_record_length(2));
    ASSERT_EQ(study.size(), 1u) << "the header record, no samples";
    EXPECT_EQ(tvx::decode_study_header(study[0]).StudyAttribute1, "LOT-7     ");
    EXPECT_TRUE(fs::exists(dir / "MVGDATA/A/MVG-2.2"));
    EXPECT_FALSE(fs::exists(dir / "MVGDATA/TALVEX.JNL"));

    // import-csv fills the new study.
    write(dir / "s.csv",
          "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c1 x3,c2 flag,c2 x1,c2 x2,c2 x3\n"
          ",03-01-2026,08:00,,T,12.5,12.51,12.49,S,,,\n");
    // The row has three readings for the first characteristic and none for the second, so the
    // import must accept a sample that is only partly filled.
    r = run_tvxdb({"import-csv", (dir / "s.csv").string(), (dir / "MVGDATA/A/MVG-2.1").string()});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(TvxdbQualityCreate, ChartReportsTheRuleEachZoneTestStudyBreaks) {
    const fs::path demo = tvxdb_test::demo_dir();
    for (int study = 1; study <= 11; ++study) {
        const auto r = run_tvxdb(
            {"chart", (demo / ("CTLDATA/A/CTL-3." + std::to_string(study))).string(), "--json"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Drops everything before the first characteristic. The demo product breaks the rule
        // there, and other zones in the report must not be mistaken for it.
        const std::string first = r.out.substr(r.out.find("\"characteristic\":1"));
        // The comma after the code keeps study 1 from matching a report of code 10.
        const std::string expected =
            study <= 10 ? "\"zone\":{\"code\":" + std::to_string(study) + "," : "\"zone\":null";
        // Comparing positions requires the expected text to be the first zone entry, not one
        // belonging to a later characteristic.
        EXPECT_EQ(first.find(expected), first.find("\"zone\":")) << study << ": " << r.out;
    }
    // The samples the rule looked at: the newest 3 for two of three in zone A.
    const auto text = run_tvxdb({"chart", (demo / "CTLDATA/A/CTL-3.3").string()});
    // Study 3 has 25 samples, so the three points behind the rule are samples 23 to 25, while the
    // chart itself covers all 25.
    EXPECT_NE(text.out.find("2 OUT OF 3 IN ZONE A (RED)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("samples 23 to 25"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("samples 1 to 25 (the newest 25 at most)"), std::string::npos);
}

// All input files and obstacles are put in place before the snapshot. Every refused command is
// then compared with that one picture of the tree.
TEST(TvxdbQualityCreate, RefusalsSayWhyAndWriteNothing) {
    const fs::path demo = tvxdb_test::demo_dir();
    const std::string d = demo.string();
    write(demo / "good.csv", two_chars);
    const auto csv = [&](const std::string& name, const std::string& rows) {
        // This header stops at decimals and has no limit columns. It is accepted, so each bad file
        // fails on its rows and not on its heading.
        write(demo / name, "name,description,nominal,plus,minus,digits,decimals\n" + rows);
        return (demo / name).string();
    };
    // One row more than the ten characteristics a product may have.
    std::string eleven;
    for (int c = 1; c <= 11; ++c) eleven += "C" + std::to_string(c) + ",,,,,1,1\n";
    const std::string bad_number = csv("n.csv", "BORE,MM,12.5x,0.1,0.1,2,3\n");
    const std::string long_name = csv("l.csv", "SIXTEEN-LETTERS!,MM,1,1,1,2,3\n");
    const std::string short_row = csv("s.csv", "BORE,MM,1,1\n");
    const std::string too_many = csv("e.csv", eleven);
    const std::string none = csv("z.csv", "");
    const std::string digits = csv("d.csv", "BORE,MM,1,1,1,10,3\n");
    write(demo / "h.csv", "name,nominal\nBORE,1\n");
    // A full library, a full product, files in the way.
    std::string full;
    // One library serves two cases: its 999 records leave no room for another product, and the
    // first record's 999 studies leave none for another study. No study files are needed, as the
    // command is refused on the counts.
    for (int item = 1; item <= 999; ++item) {
        tvx::LibraryRecord rec;
        rec.ProductText = "P";
        rec.CharCount = 1;
        rec.SampleSize = 1;
        rec.StudyCount = item == 1 ? 999 : 0;
        const tvx::Bytes b = tvx::encode_library_record(rec);
        full.append(b.begin(), b.end());
    }
    write(demo / "FULL/CTLDATA/CTL-LIB.A", full);
    fs::create_directories(demo / "MVGDATA/MVG-LIB.C");
    // A directory under the library's name must be reported as such, not treated as a volume that
    // does not exist yet.
    fs::create_directories(demo / "CTLDATA/CTL-LIB.C");
    write(demo / "CTLDATA/C/CTL-1", "characteristics no library lists");
    // The name the next study of product 4 would take. The file is not in the library, so going by
    // the library's count alone would overwrite it.
    write(demo / "CTLDATA/A/CTL-4.3", "a study no library lists");
    // The same clash for product 1 of volume B, but with a directory in the way instead of a file.
    fs::create_directories(demo / "CTLDATA/B/CTL-1.3");
    const tvxdb_test::Tree before = tvxdb_test::snapshot(demo);

    // The list is taken by value, so the valid arguments stay intact and each case differs from
    // them in one option. An option that is not in the list changes nothing.
    const auto with = [&](std::vector<std::string> args, const std::string& option,
                          const std::string& value) {
        for (std::size_t k = 0; k + 1 < args.size(); ++k)
            if (args[k] == option) args[k + 1] = value;
        return args;
    };
    const std::vector<std::string> good = product_args(demo, demo / "good.csv");
    const struct {
        // Each case pairs a command line with a piece of the message it must print. That ties the
        // refusal to its own reason, since status 1 is shared by all of them.
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {with(good, "--chars", bad_number), "characteristic 1 (line 2): nominal \"12.5x\""},
        {with(good, "--chars", long_name), "longer than 15 characters"},
        {with(good, "--chars", short_row), "4 fields; the columns are"},
        {with(good, "--chars", too_many), "11 characteristics; a product has 1 to 10"},
        {with(good, "--chars", none), "0 characteristics"},
        {with(good, "--chars", digits), "digits \"10\" is not 0 to 9"},
        {with(good, "--chars", (demo / "h.csv").string()), "the header row must be"},
        {with(good, "--product", "SEVENTEEN-LETTERS"), "longer than 16 characters"},
        {with(good, "--id", "NINE-CHAR"), "longer than 8 characters"},
        {with(good, "--sample-size", "7"), "sample size 7 is outside 1 to 6"},
        {with(good, "--kind", "XYZ"), "neither CTL nor MVG"},
        {{"new-product", d, "K", "--kind", "CTL", "--product", "P", "--sample-size", "1", "--chars",
          (demo / "good.csv").string()},
         "volume \"K\" is not a letter A to J"},
        {{"new-product", (demo / "FULL").string(), "A", "--kind", "CTL", "--product", "P",
          "--sample-size", "1", "--chars", (demo / "good.csv").string()},
         "is full: it holds 999 products"},
        {{"new-product", d, "C", "--kind", "MVG", "--product", "P", "--sample-size", "1", "--chars",
          (demo / "good.csv").string()},
         "MVG-LIB.C is a directory"},
        {{"new-product", d, "C", "--kind", "CTL", "--product", "P", "--sample-size", "1", "--chars",
          (demo / "good.csv").string()},
         "CTL-LIB.C is a directory"},
        {{"new-study", (demo / "FULL").string(), "A", "1", "--kind", "CTL"},
         "product 1 is full: it holds 999 studies"},
        {{"new-study", d, "A", "4", "--kind", "CTL"}, "exists and holds data"},
        {{"new-study", d, "B", "1", "--kind", "CTL"}, "CTL-1.3 is a directory"},
        {{"new-study", d, "A", "99", "--kind", "CTL"}, "has no product 99"},
        {{"new-study", d, "A", "1", "--kind", "CTL", "--attribute", "ELEVEN-CHAR"},
         "longer than 10 characters"},
        {{"chart", (demo / "CTLDATA/A/CTL-1.9").string()}, "No such file"},
    };
    for (const auto& c : cases) {
        const auto r = run_tvxdb(c.args);
        EXPECT_EQ(r.status, 1) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The snapshot is not renewed between cases, so a file written by one would also be
        // reported by those after it.
        EXPECT_EQ(changed(before, tvxdb_test::snapshot(demo)), "") << c.says;
    }
    // A size of 7 is a number and is refused with 1, while "three" cannot be read as one and
    // counts as bad usage, status 2.
    EXPECT_EQ(run_tvxdb(with(good, "--sample-size", "three")).status, 2);
    EXPECT_EQ(run_tvxdb({"new-study", d, "A", "1"}).status, 2) << "no kind";
    EXPECT_EQ(run_tvxdb({"chart"}).status, 2);
}
