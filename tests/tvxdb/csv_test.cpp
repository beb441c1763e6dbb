// CSV export and import: the parser's forms, round trips through an empty study, and rows that
// are refused with their row number while nothing is written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "csv.h"
#include "files.h"
#include "support/run_program.h"
#include "support/sanitizers.h"
#include "tool.h"
#include "tvx/quality_db.h"
#include "tvx/weibull_db.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

namespace {

// Keeps just the field texts and drops each row's line number, so a case table can be written as
// plain nested lists; line numbers are checked apart from it, on parse_csv's own rows.
std::vector<std::vector<std::string>> fields_of(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    for (const tvxdb::CsvRow& row : tvxdb::parse_csv(text)) out.push_back(row.fields);
    return out;
}

// Replaces whatever the path held before. The stream is a temporary that closes at the end of the
// statement, so the tool run next finds the whole text, and binary mode keeps CR LF and byte order
// marks as given.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Compares parsed fields with lists written by hand, then the line numbers, the two quoting errors
// and the way back from csv_line.
TEST(TvxdbCsv, ReadsTheFormsOtherToolsWrite) {
    using Rows = std::vector<std::vector<std::string>>;
    // Two neighbouring cases mark a boundary: a line of nothing but blanks gives no row, while a
    // line holding just a pair of quotes gives a row with one empty field.
    const struct {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"CR LF, no final line end", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"byte order mark", "\xEF\xBB\xBFvalue,state\r\n", {{"value", "state"}}},
        {"blank lines", "a\n\n  \r\n\nb\n", {{"a"}, {"b"}}},
        {"quoted comma, quote, line end",
         "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
         {{"x,y", "say \"hi\"", "two\nlines"}}},
        {"empty fields", ",,\n\"\"\n", {{"", "", ""}, {""}}},
        {"quoted blanks kept", "\" A \", B \n", {{" A ", " B "}}},
    };
    for (const auto& c : cases) EXPECT_EQ(fields_of(c.text), c.rows) << c.name;

    const auto rows = tvxdb::parse_csv("h\n\n\"q\"\nlast");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[2].line, 4);

    // A quote still open at the end of the text and a character straight after a closing quote are
    // both errors, not fields to be patched up.
    EXPECT_THROW(tvxdb::parse_csv("a,\"open\n"), tvxdb::Refused);
    EXPECT_THROW(tvxdb::parse_csv("\"a\"b\n"), tvxdb::Refused);
    // What the writer gives reads back the same, even a first field that starts like a BOM.
    const std::vector<std::string> awkward{"\xEF\xBB\xBFmark", "x,y", "q\"", " pad", "plain"};
    // The line from csv_line is parsed as a whole text, so its first field stands where the parser
    // drops a byte order mark; the three bytes have to come back as data.
    EXPECT_EQ(fields_of(tvxdb::csv_line(awkward)), Rows{awkward});
}

// Exports a filled study, imports the CSV under the next free study number and compares the two
// study files byte for byte behind their first record.
TEST(TvxdbCsv, QualityStudyRoundTripsThroughANewStudy) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path volume = demo / "CTLDATA/A";
    // Both passes write this same file, which is why the export in the loop needs --force; the
    // last check of the test relies on the file still being there.
    const fs::path csv = demo / "zone.csv";
    // Product 4 has 10 characteristics of sample size 3 and an "S" characteristic; product 3
    // holds 11 studies, so study 12 is a new one.
    for (const auto& [source, target] : std::vector<std::pair<std::string, std::string>>{
             {"CTL-4.1", "CTL-4.3"}, {"CTL-3.7", "CTL-3.12"}}) {
        auto r = run_tvxdb({"export-csv", (volume / source).string(), csv.string(), "--force"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = run_tvxdb({"import-csv", csv.string(), (volume / target).string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string a = tvxdb::read_whole(volume / source);
        const std::string b = tvxdb::read_whole(volume / target);
        // The number of characteristics sets the record length, and with it where the first record
        // ends: 10 for product 4, 2 for product 3. A wrong number here would move the start of the
        // comparison.
        const int nchar = source == "CTL-4.1" ? 10 : 2;
        const std::size_t length =
            static_cast<std::size_t>(tvx::quality_study_record_length(nchar));
        EXPECT_EQ(a.size(), b.size()) << source;
        // The first record is left out of the comparison; from the second on, the samples must
        // match exactly, so no measurement may lose bits on its way through decimal text.
        EXPECT_EQ(a.substr(length), b.substr(length)) << source;
    }
    // In this library product p is record p - 1, so library[2] is product 3, grown from 11 studies
    // to 12, and library[3] is product 4, now with 3.
    const auto library = tvxdb::split_records(tvxdb::read_whole(demo / "CTLDATA/CTL-LIB.A"), 100);
    EXPECT_EQ(tvx::decode_library_record(library[2]).StudyCount, 12);
    EXPECT_EQ(tvx::decode_library_record(library[3]).StudyCount, 3);

    // Without a CSV path the export goes to standard output. The header shows product 3's shape:
    // two characteristics with four measurements each.
    const std::string exported = run_tvxdb({"export-csv", (volume / "CTL-3.12").string()}).out;
    EXPECT_EQ(exported.substr(0, exported.find('\n')),
              "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c1 x3,c1 x4,c2 flag,c2 x1,c2 x2,c2 x3,"
              "c2 x4");
    // The CSV left by the loop is in the way and --force is not given, so the export is refused.
    EXPECT_EQ(run_tvxdb({"export-csv", (volume / "CTL-3.7").string(), csv.string()}).status, 1);
}

// Copies study 1 of part 2 into study 3 of part 1 by way of a CSV, then checks the study file and
// the size kept in the library, which an import has to change together.
TEST(TvxdbCsv, WeibullStudyRoundTripsIntoAnEmptyStudy) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path data = demo / "WDATA";
    const fs::path csv = demo / "seal.csv";
    ASSERT_EQ(run_tvxdb({"export-csv", (data / "W-2-1").string(), csv.string()}).status, 0);
    const auto r = run_tvxdb({"import-csv", csv.string(), (data / "W-1-3").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // These are two different files: before is the exported study W-2-1, after is W-1-3 as the
    // import left it.
    const auto before = tvxdb::split_records(tvxdb::read_whole(data / "W-2-1"), 240);
    const auto after = tvxdb::split_records(tvxdb::read_whole(data / "W-1-3"), 240);
    ASSERT_EQ(after.size(), 4u);  // records 1 and 2 and two value pages
    const auto a = tvx::decode_study(before[1], {before[2], before[3]}, tvx::Layout::current);
    const auto b = tvx::decode_study(after[1], {after[2], after[3]}, tvx::Layout::current);
    EXPECT_EQ(a.TestValue, b.TestValue);
    EXPECT_EQ(a.ValueState, b.ValueState);
    const auto library = tvxdb::split_records(tvxdb::read_whole(data / "LIBRARY.W"), 150);
    // Record 0 of this library is its header, so part 1 is record 1; studies counts from 0, so
    // study 3 is element 2.
    EXPECT_EQ(tvx::decode_part(library[1], tvx::Layout::current).studies[2].StudySize, 41);

    // Appending the same 41 values again doubles the study; a third time is still room (123).
    EXPECT_EQ(run_tvxdb({"import-csv", csv.string(), (data / "W-1-3").string()}).status, 1);
    EXPECT_EQ(run_tvxdb({"import-csv", csv.string(), (data / "W-1-3").string(), "--append"}).status,
              0);
    const auto doubled = tvxdb::split_records(tvxdb::read_whole(data / "LIBRARY.W"), 150);
    // 82 is 41 + 41, so the import refused for want of --append added nothing; had it gone through
    // as well, the size would be 123.
    EXPECT_EQ(tvx::decode_part(doubled[1], tvx::Layout::current).studies[2].StudySize, 82);
}

// States c and f are C and F; any other letter is kept (a failure, as the estimation reads it)
// and standard error says how many rows had which.
TEST(TvxdbCsv, WeibullStatesAsStoredAndTheOthersNamed) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path study = demo / "WDATA/W-1-3", csv = demo / "states.csv";
    write(csv, "value,state\n10,F\n20,c\n30,S\n40,f\n50,x\n60,S\n70,C\n");
    auto r = run_tvxdb({"import-csv", csv.string(), study.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so c and f must go unmentioned: the two S rows and
    // the one x row are all it may name.
    EXPECT_EQ(r.err,
              "tvxdb: states kept as given and counted as failures (only C marks a suspension): "
              "\"S\" in 2 rows, \"x\" in 1 row\n");
    const auto records = tvxdb::split_records(tvxdb::read_whole(study), 240);
    ASSERT_EQ(records.size(), 3u);
    // Rows F, c, S, f, x, S, C are stored as FCSFxSC: c and f become capitals, x stays small. Five
    // of the seven are not C, which gives the 5 failures and 2 suspensions reported below.
    EXPECT_EQ(tvx::decode_study(records[1], {records[2]}, tvx::Layout::current).ValueState,
              "FCSFxSC");
    r = run_tvxdb({"weibull", study.string()});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "W-1-3: 7 values, 5 failures, 2 suspensions; minimum life 0");

    // The study already holds S and x from the first import, yet the append stays silent: the
    // message is about the rows being imported, not those already stored.
    write(csv, "value,state\n80,f\n90,c\n");
    r = run_tvxdb({"import-csv", csv.string(), study.string(), "--append"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "nothing to say when every state is C or F";
}

// Every bad row is refused with its row (and line) number, and no file of the installation
// changes, not even the rows before it.
TEST(TvxdbCsv, BadRowsAreRefusedAndNothingIsWritten) {
    // Runs each bad CSV against one shared installation and looks for a part of the expected
    // message in standard error.
    const fs::path demo = tvxdb_test::demo_dir();
    const std::string quality = (demo / "CTLDATA/B/CTL-1.3").string();  // 3 chars, size 2
    const std::string weibull = (demo / "WDATA/W-1-3").string();
    const std::string qhead =
        "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c2 flag,c2 x1,c2 x2,c3 flag,c3 x1,c3 x2\n";
    // Thirteen fields: four for the sample, then a flag and two measurements for each of three
    // characteristics. The third is flagged S, so its measurements stay empty.
    const std::string good = "1,01-02-1994,07:00,,T,1.5,1.25,T,2,2,S,,\n";
    // One row more than the 240 a study holds, each of them valid by itself, so the count alone is
    // the reason to refuse.
    std::string too_many = "value,state\n";
    for (int k = 0; k < 241; ++k) too_many += std::to_string(k + 1) + ",F\n";
    const struct {
        const char* name;
        std::string study, csv, message;
    } cases[] = {
        {"text in a number column", quality, qhead + good + "2,,,,T,1.5,abc,T,1,1,S,,\n",
         "row 2 (line 3): c1 x2 \"abc\" is not a number"},
        {"too many measurements", quality,
         qhead + good + "2,,,,T,1,1,T,1,1,S,,\n" + "3,,,,T,1,1,T,1,1,S,,,4\n",
         "row 3 (line 4): 14 fields: too many measurements"},
        {"too few fields", quality, qhead + "1,,,,T,1\n", "row 1 (line 2): 6 fields, 13 for 3"},
        {"flag of two characters", quality, qhead + "1,,,,TT,1,1,T,1,1,S,,\n",
         "c1 flag \"TT\" is not one character"},
        {"data under an S flag", quality, qhead + "1,,,,S,1,1,T,1,1,S,,\n",
         "c1 x1 holds a measurement but the flag is not T"},
        {"T flag without data", quality, qhead + "1,,,,T,1,1,T,,,S,,\n",
         "c2 has the flag T but no measurement"},
        {"wrong sample number", quality, qhead + "\n\n7,,,,T,1,1,T,1,1,S,,\n",
         "row 1 (line 4): sample \"7\" should be 1"},
        {"remark too long", quality,
         qhead + "1,,,\"" + std::string(21, 'R') + "\",T,1,1,T,1,1,S,,\n",
         "longer than 20 characters"},
        {"wrong header", quality, "sample,date\n" + good, "the header row must be: sample,date"},
        {"state of two characters", weibull, "value,state\n10,F\n20,FC\n",
         "row 2 (line 3): state \"FC\" is not one character"},
        {"empty state", weibull, "value,state\n10,\n", "row 1 (line 2): state \"\" is not one"},
        {"text as a value", weibull, "value,state\n\"ten\",F\n", "value \"ten\" is not a number"},
        {"a long bad field is quoted cut short", weibull,
         "value,state\n" + std::string(1000, '9') + "x,F\n",
         "value \"" + std::string(40, '9') + "...\" (1001 bytes) is not a number"},
        {"a row longer than a row can be", weibull,
         "value,state\n1,F\n" + std::string(10 << 20, '9') + ",F\n",
         "line 3: a row longer than 65536 bytes"},
        {"negative age", weibull, "value,state\n-5,F\n", "negative"},
        {"more than 240 values", weibull, too_many,
         "would hold 241 values; a study holds at most 240"},
        {"older layout", (demo / "WOLD/W-1-1").string(), "value,state\n1,F\n", "older layout"},
        {"no such study", (demo / "WDATA/W-1-4").string(), "value,state\n1,F\n", "no study 4"},
        {"study gap", (demo / "CTLDATA/B/CTL-1.5").string(), qhead, "would leave a gap"},
        {"study not empty", (demo / "CTLDATA/B/CTL-1.1").string(), qhead + good, "--append"},
    };
    // Taken once for the whole table: as every case must be refused, the tree after the last one
    // still has to equal this.
    const auto before = tvxdb_test::snapshot(demo);
    // Lies outside the installation; inside it, writing the CSV would itself change the snapshot.
    const fs::path csv = fs::path(support::make_temp_dir()) / "in.csv";
    for (const auto& c : cases) {
        write(csv, c.csv);
        const auto r = run_tvxdb({"import-csv", csv.string(), c.study});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << c.name << ": " << r.err.substr(0, 200);
        // Some cases hold a field of 1001 bytes or a row of 10 MiB; the message must stay short
        // and not echo them.
        EXPECT_LT(r.err.size(), 400u) << c.name;
    }
    EXPECT_TRUE(tvxdb_test::snapshot(demo) == before);
}

TEST(TvxdbCsv, SampleSizeBeyondTheFormatIsRefused) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path library = demo / "CTLDATA/CTL-LIB.B";
    std::string bytes = tvxdb::read_whole(library);
    // Only this byte of the library changes, and the study file keeps its contents: the refusal
    // has to come from the size the library gives.
    bytes[59] = 7;  // product 1: sample size 7
    write(library, bytes);
    const auto r = run_tvxdb({"export-csv", (demo / "CTLDATA/B/CTL-1.1").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sample size 7; the format allows 1 to 6"), std::string::npos) << r.err;
}

// The new row leaves its sample number empty and comes with a byte order mark, CR LF and a comma
// inside a quoted remark.
TEST(TvxdbCsv, AppendAddsBehindTheSamples) {
    const fs::path demo = tvxdb_test::demo_dir();
    const std::string path = (demo / "MVGDATA/B/MVG-1.1").string();
    const fs::path csv = fs::path(support::make_temp_dir()) / "more.csv";
    write(csv,
          "\xEF\xBB\xBFsample,date,time,remark,c1 flag,c1 x1\r\n,12-01-1994,08:00,\"late, "
          "re-run\",T,41.5\r\n");
    const auto r = run_tvxdb({"import-csv", csv.string(), path, "--append"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto records = tvxdb::split_records(tvxdb::read_whole(path), 75);
    ASSERT_EQ(records.size(), 27u);  // header, 25 samples, the new one
    const tvx::SampleRecord added = tvx::decode_sample(records.back(), 1, 1);
    // The remark's 12 characters are filled up with blanks to the field's 20.
    EXPECT_EQ(added.Remark, "late, re-run        ");
    EXPECT_EQ(added.blocks[0].Measurement[0], 41.5f);
}

// A Weibull library cut short (no whole header record) is refused, not read past its end.
TEST(TvxdbCsv, WeibullLibraryWithoutAHeaderIsRefused) {
    const fs::path demo = tvxdb_test::demo_dir();
    const fs::path study = demo / "WDATA/W-1-1";
    const fs::path csv = fs::path(support::make_temp_dir()) / "in.csv";
    write(csv, "value,state\n10,F\n");
    // Both lengths fall short of one 150-byte record: an empty file, and one that breaks off
    // inside the header.
    for (std::size_t length : {0u, 100u}) {
        write(demo / "WDATA/LIBRARY.W", std::string(length, 'T'));
        // Taken after the library was cut, since the cut is part of the starting state.
        const auto before = tvxdb_test::snapshot(demo);
        for (const auto& args : {std::vector<std::string>{"export-csv", study.string()},
                                 {"import-csv", csv.string(), study.string(), "--append"}}) {
            const auto r = run_tvxdb(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << length;
            EXPECT_NE(r.err.find("no header record"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(tvxdb_test::snapshot(demo) == before);
    }
}

// A 64 MB CSV is read as a stream: refused at the first row past the study's room (or at a
// row longer than a row can be), at once, in bounded memory, with nothing written.
TEST(TvxdbCsv, AHugeFileIsRefusedAtItsFirstRowPastTheRoomInBoundedMemory) {
    constexpr std::size_t size = 64u << 20;
    // Gives back a function that writes the header and then rows until the file has at least 64
    // MiB. It captures by copy, as it runs after the strings passed in are gone.
    const auto rows_of = [](const std::string& header, const std::string& row) {
        return [=](std::ofstream& out) {
            out << header;
            // Rows are gathered into blocks of at least 64 KiB, so the file goes out in about a
            // thousand writes and ends on a whole row.
            std::string block;
            while (block.size() < 65536) block += row;
            for (std::size_t written = header.size(); written < size; written += block.size())
                out << block;
        };
    };
    const struct {
        const char* name;
        const char* study;
        std::function<void(std::ofstream&)> write;
        std::string message;
    } cases[] = {
        {"quality samples", "MVGDATA/B/MVG-1.2",
         rows_of("sample,date,time,remark,c1 flag,c1 x1\n", ",01-02-2026,07:00,,T,41.5\n"),
         "row 32767 (line 32768): the study would hold 32767 samples; a study holds at most "
         "32766; nothing was written"},
        {"Weibull values", "WDATA/W-1-3", rows_of("value,state\n", "123.5,F\n"),
         "row 241 (line 242): the study would hold 241 values; a study holds at most 240; "
         "nothing was written"},
        {"one line without an end", "WDATA/W-1-3",
         [](std::ofstream& out) {
             out << "value,state\n";
             out.seekp(size - 1);
             out << '9';  // the rest a hole of zero bytes
         },
         "line 2: a row longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path demo = tvxdb_test::demo_dir();
        const fs::path csv = fs::path(support::make_temp_dir()) / "huge.csv";
        {
            // The inner block closes the stream, so the size check and the tool see the complete
            // file.
            std::ofstream out(csv, std::ios::binary);
            c.write(out);
        }
        ASSERT_GE(fs::file_size(csv), size);
        const auto before = tvxdb_test::snapshot(demo);
        // Run through tvxdb_process because its result carries the peak memory checked below.
        const auto r =
            tvxdb_test::tvxdb_process({"import-csv", csv.string(), (demo / c.study).string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(tvxdb_test::snapshot(demo) == before);
        // Removed before the next case, so the huge files do not pile up on the disk.
        fs::remove(csv);
        // Sanitizers add memory of their own, so the limit counts in plain builds only. 32 MiB is
        // half the file, which a tool holding the whole CSV would exceed.
        if (!support::sanitized) {
            EXPECT_LT(r.peak_kib, 32 * 1024) << "kilobytes at the peak";
        }
    }
}
