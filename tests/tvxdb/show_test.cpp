// `tvxdb show` on every kind of file. Fixtures are written byte by byte at the formats' offsets
// (not through the codecs under test), so a field read from the wrong place shows up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "files.h"
#include "locate.h"
#include "pc/disk.h"
#include "pc/settings.h"
#include "support/run_program.h"
#include "tool.h"
#include "tvx/bytes.h"

namespace fs = std::filesystem;
using tvx::Bytes;
using tvxdb_test::run_tvxdb;

namespace {

// Creates the parent folders first, so a fixture can name a nested path directly, and replaces a
// file that already exists. Binary mode keeps the bytes and the CR LF pairs exactly as given.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Records start as blanks, not zeros. An unset text field therefore reads as spaces, but an unset
// 16-bit number reads as 0x2020, which is 8224, so any count a reader relies on must be put in
// explicitly.
Bytes record(std::size_t length) {
    return Bytes(length, ' ');
}

// A small installation: a library of one product (2 characteristics, sample size 3), its
// characteristic file and one study; a Weibull library in each layout with a study each.
fs::path fixture() {
    const fs::path dir = support::make_temp_dir();
    // The first item ends in a backslash just before its closing quote, and a space follows before
    // the comma; the backslash must not be taken as escaping the quote. The items run on across
    // lines: three on the first, so the 0 on the second is shown as Field4.
    write(dir / "SP.DAT", "\"Q:\\DB\\\" , H,M\r\n0\r\n");
    // The comma inside the quoted heading must not split it into two items.
    write(dir / "WBL.CNF", "\"C:\\WDATA\\\",\"H\",\"LIFE LAB, BAY 4\"\r\n");

    Bytes labels;
    // A label's position gives its volume, so the empty second one still takes a record and the
    // third belongs to volume C. The third is exactly 20 characters long, filling its record with
    // no padding, so a reader that drops the last byte is caught.
    for (const char* label : {"FIRST", "", "THIRD VOLUME LABEL!!"}) {
        Bytes r = record(20);
        tvx::put_text(r, 0, 20, label);
        labels.insert(labels.end(), r.begin(), r.end());
    }
    write(dir / "CTLDATA/Vol-LBL", str(labels));

    Bytes lib = record(100);
    tvx::put_text(lib, 3, 16, "SHAFT-9");
    tvx::put_text(lib, 19, 8, "ID-77");
    tvx::put_text(lib, 27, 10, "OPERATOR");
    tvx::put_i16(lib, 57, 2);
    tvx::put_i16(lib, 59, 3);
    tvx::put_i16(lib, 61, 1);
    // A negative number shows that the field is read as signed.
    tvx::put_i16(lib, 65, -4);
    // A record with DLT in its first three bytes still counts as a record: show is expected to
    // list it as record 2 with that status, not to skip it.
    Bytes gone = record(100);
    tvx::put_text(gone, 0, 3, "DLT");
    write(dir / "CTLDATA/CTL-LIB.C", str(lib) + str(gone));

    Bytes c1 = record(100), c2 = record(100);
    tvx::put_text(c1, 0, 15, "DIAMETER");
    tvx::put_f32(c1, 25, 12.5f);
    tvx::put_f32(c1, 29, 0.25f);
    // 5E-10 is the stored mark for a number that is not set. It must be shown as "not set", and as
    // null in JSON, instead of as a tiny tolerance; c2 has the same mark in its nominal.
    tvx::put_f32(c1, 33, 5E-10f);
    tvx::put_i16(c1, 39, 3);
    tvx::put_f32(c1, 49, 12.375f);
    tvx::put_f32(c1, 53, 12.625f);
    tvx::put_text(c1, 75, 20, "GAUGE NOTE");
    tvx::put_text(c2, 0, 15, "LENGTH");
    tvx::put_f32(c2, 25, 5E-10f);
    write(dir / "CTLDATA/C/CTL-1", str(c1) + str(c2));

    Bytes header = record(100), sample = record(100);
    tvx::put_text(header, 0, 10, "J. DOE");
    tvx::put_text(sample, 0, 10, "03-04-1994");
    tvx::put_text(sample, 10, 5, "07:30");
    tvx::put_text(sample, 15, 20, "FIRST PIECE");
    // Characteristic 1 has its flag at 25 * 2 = 50 and its readings from 51, four bytes each. The
    // third is at 51 + 8 = 59 and holds 12.5 + 0.25 = 12.75, the value expected for c1.x3.
    sample[50] = 'T';  // the block of characteristic c starts at 25 * (c + 1)
    for (int j = 0; j < 3; ++j)
        tvx::put_f32(sample, 51 + 4 * std::size_t(j), 12.5f + 0.125f * float(j));
    // The second block starts at 25 * 3 = 75. Only its flag is set, which is enough to show that
    // the step between blocks is right.
    sample[75] = 'S';
    write(dir / "CTLDATA/C/CTL-1.1", str(header) + str(sample));

    Bytes flag = record(45);
    flag[0] = 'N';
    tvx::put_text(flag, 1, 40, "CHECKED");
    write(dir / "CTLDATA/C/CTLX-1.1", str(flag));

    // The T at byte 2 of the header marks this library's layout; the library under OLD leaves that
    // byte blank. In the part record a study entry takes 13 bytes from byte 28, with its size 10
    // bytes in, so study 2 has its date at 41 and its size at 51.
    Bytes wlib = record(150), part = record(150);
    tvx::put_i16(wlib, 0, 1);
    wlib[2] = 'T';
    tvx::put_text(part, 0, 16, "BEARING-A");
    tvx::put_text(part, 16, 10, "FATIGUE");
    tvx::put_i16(part, 26, 2);
    tvx::put_text(part, 28, 10, "01-02-1994");
    tvx::put_i16(part, 38, 0);
    tvx::put_text(part, 41, 10, "02-03-1994");
    tvx::put_i16(part, 51, 41);
    write(dir / "W/LIBRARY.W", str(wlib) + str(part));
    // In this layout the values follow in pages of their own, 40 to a record: four bytes each fill
    // 0 to 159, and the state letters begin at 160. With 41 values the last one falls on a second
    // page, so both the page change and the restart at offset 0 are tested.
    Bytes rec2 = record(240), page1 = record(240), page2 = record(240);
    tvx::put_text(rec2, 0, 10, "RIG 1");
    tvx::put_f32(rec2, 20, 1.5f);
    tvx::put_i16(rec2, 38, 41);
    for (int j = 0; j < 40; ++j) tvx::put_f32(page1, 4 * std::size_t(j), float(100 + j));
    page1[160] = 'C';
    tvx::put_f32(page2, 0, 987.5f);
    page2[160] = 'F';
    write(dir / "W/W-1-2", str(record(240)) + str(rec2) + str(page1) + str(page2));

    Bytes olib = record(150), opart = record(150);
    tvx::put_i16(olib, 0, 1);
    tvx::put_text(opart, 0, 16, "OLD-PART");
    tvx::put_i16(opart, 26, 1);
    tvx::put_text(opart, 28, 10, "05-06-1989");
    tvx::put_i16(opart, 38, 12);
    write(dir / "OLD/LIBRARY.W", str(olib) + str(opart));
    // The older layout keeps size, states and values together in record 2. Values start at byte
    // 50, so 40 of them end at 209. States 1 to 10 lie before them at 40 to 49, and states 11 to
    // 40 after them at 210 to 239, which fills the record. Twelve values are enough to reach the
    // second group of states.
    Bytes orec2 = record(240);
    tvx::put_i16(orec2, 38, 12);
    for (int k = 0; k < 12; ++k) tvx::put_f32(orec2, 50 + 4 * std::size_t(k), float(10 * (k + 1)));
    orec2[40] = 'C';
    orec2[211] = 'C';  // value 12: states 11 to 40 start at 210
    write(dir / "OLD/W-1-1", str(record(240)) + str(orec2));
    return dir;
}

// One expected field. Text is expected in quotes with its padding, so a wrong field width shows up
// as well as a wrong offset; numbers are expected bare.
struct ShowCase {
    const char* file;
    const char* record;  // the record's label line
    const char* field;
    std::string value;  // as shown
};

// The value shown for `field` in the record labelled `label`.
std::string shown(const std::string& out, const std::string& label, const std::string& field) {
    // The label has to fill a whole line, so "record 1" does not match "record 10". A missing
    // record or field returns a marker text instead of an empty string, so a failed comparison
    // says which of the two was absent.
    const std::size_t at = out.find("\n" + label + "\n");
    if (at == std::string::npos) return "<no record " + label + ">";
    // Steps over the label and the line breaks on both sides of it. The fields of a record are the
    // lines indented by two spaces, so the next label, which is not indented, ends the search.
    std::size_t next = at + label.size() + 2;
    while (next < out.size() && out.compare(next, 2, "  ") == 0) {
        const std::size_t line_end = out.find('\n', next);
        const std::string line = out.substr(next, line_end - next);
        // The blank after the name is part of the comparison, so asking for N cannot match a
        // longer name that begins with N.
        if (line.compare(2, field.size() + 1, field + " ") == 0)
            return line.substr(line.find_first_not_of(' ', 2 + field.size()));
        next = line_end + 1;
    }
    return "<no field " + field + ">";
}

}  // namespace

TEST(TvxdbShow, EveryKindOfFileShowsItsFields) {
    const fs::path dir = fixture();
    const ShowCase cases[] = {
        {"SP.DAT", "items", "DataPath", "\"Q:\\DB\\\""},
        {"SP.DAT", "items", "DisplayType", "\"H\""},
        {"SP.DAT", "items", "Field4", "\"0\""},
        {"WBL.CNF", "items", "HeadingText", "\"LIFE LAB, BAY 4\""},
        {"CTLDATA/Vol-LBL", "record 3", "Label", "\"THIRD VOLUME LABEL!!\""},
        {"CTLDATA/Vol-LBL", "record 3", "Volume", "\"C\""},
        {"CTLDATA/CTL-LIB.C", "record 1", "ProductText", "\"SHAFT-9         \""},
        {"CTLDATA/CTL-LIB.C", "record 1", "SampleSize", "3"},
        {"CTLDATA/CTL-LIB.C", "record 1", "LibraryNumber", "-4"},
        {"CTLDATA/CTL-LIB.C", "record 2", "Status", "\"DLT\""},
        {"CTLDATA/C/CTL-1", "record 1", "Nominal", "12.5"},
        {"CTLDATA/C/CTL-1", "record 1", "MinusTolerance", "not set"},
        {"CTLDATA/C/CTL-1", "record 1", "DecimalPlaces", "3"},
        {"CTLDATA/C/CTL-1", "record 1", "StoredValues3", "12.375"},
        {"CTLDATA/C/CTL-1", "record 1", "StoredValues4", "12.625"},
        {"CTLDATA/C/CTL-1", "record 1", "GaugeText", "\"GAUGE NOTE          \""},
        {"CTLDATA/C/CTL-1", "record 2", "Nominal", "not set"},
        {"CTLDATA/C/CTL-1.1", "header", "StudyAttribute1", "\"J. DOE    \""},
        {"CTLDATA/C/CTL-1.1", "sample 1", "Time", "\"07:30\""},
        {"CTLDATA/C/CTL-1.1", "sample 1", "c1.Flag", "\"T\""},
        {"CTLDATA/C/CTL-1.1", "sample 1", "c1.x3", "12.75"},
        {"CTLDATA/C/CTL-1.1", "sample 1", "c2.Flag", "\"S\""},
        {"CTLDATA/C/CTLX-1.1", "sample 1", "Text", "\"CHECKED" + std::string(33, ' ') + "\""},
        {"W/LIBRARY.W", "header", "FormatLetter", "\"T\""},
        {"W/LIBRARY.W", "part 1", "study2.StudyDate", "\"02-03-1994\""},
        {"W/LIBRARY.W", "part 1", "study2.StudySize", "41"},
        {"W/W-1-2", "header", "N", "41"},
        {"W/W-1-2", "header", "Single1", "1.5"},
        {"W/W-1-2", "value 1", "ValueState", "\"C\""},
        {"W/W-1-2", "value 40", "TestValue", "139"},
        {"W/W-1-2", "value 41", "TestValue", "987.5"},
        {"OLD/LIBRARY.W", "part 1", "study1.StudySize", "12"},
        {"OLD/W-1-1", "value 1", "ValueState", "\"C\""},
        {"OLD/W-1-1", "value 2", "ValueState", "\" \""},
        {"OLD/W-1-1", "value 12", "TestValue", "120"},
        {"OLD/W-1-1", "value 12", "ValueState", "\"C\""},
    };
    for (const ShowCase& c : cases) {
        const auto r = run_tvxdb({"show", (dir / c.file).string()});
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(shown(r.out, c.record, c.field), c.value) << c.file << " " << c.record;
    }
    // Page 2 has room for 40 values but the study's size is 41, so the blank space after value 41
    // must not be shown as value 42.
    EXPECT_EQ(shown(run_tvxdb({"show", (dir / "W/W-1-2").string()}).out, "value 42", "TestValue"),
              "<no record value 42>");
}

TEST(TvxdbShow, JsonGivesTheSameFieldsForMachines) {
    const fs::path dir = fixture();
    const auto r = run_tvxdb({"show", "--json", (dir / "CTLDATA/C/CTL-1").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"file\":\"CTL-1\",\"kind\":\"quality characteristics\"", 0), 0u)
        << r.out;
    // A number that is not set becomes null, keeping its key, so a program reading the JSON can
    // tell it from a real zero.
    EXPECT_NE(r.out.find("\"Nominal\":12.5,\"PlusTolerance\":0.25,\"MinusTolerance\":null"),
              std::string::npos)
        << r.out;
    const auto cnf = run_tvxdb({"show", "--json", (dir / "WBL.CNF").string()});
    // Once the C++ escapes are removed, this expects each backslash of the path to be doubled, as
    // JSON requires.
    EXPECT_NE(cnf.out.find("\"DataPath\":\"C:\\\\WDATA\\\\\""), std::string::npos) << cnf.out;
}

TEST(TvxdbShow, RefusesWhatItCannotPlace) {
    const fs::path dir = fixture();
    write(dir / "NOTES.TXT", "hello");
    // 480 bytes are two whole records of 240, so the length gives no reason to refuse; what is
    // lacking is the LIBRARY.W beside the study, and the message has to name it.
    write(dir / "LONE/W-1-1", std::string(480, ' '));
    // The sample file has a valid name and a whole record, but K lies just past the last volume
    // letter, J.
    write(dir / "CTLDATA/K/CTL-1.1", std::string(100, ' '));
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"NOTES.TXT", "does not know the file NOTES.TXT"},
        {"MISSING.DAT", "cannot read"},
        // A missing Weibull file is said to be missing, not shown as an empty one.
        {"NOWHERE/LIBRARY.W",
         "cannot read " + (dir / "NOWHERE/LIBRARY.W").string() + ": No such file or directory"},
        {"W/W-1-9", "cannot read " + (dir / "W/W-1-9").string() + ": No such file or directory"},
        {"LONE/W-1-1", "LIBRARY.W"},
        {"CTLDATA/K/CTL-1.1", "volume folder A to J"},
    };
    for (const auto& c : cases) {
        const auto r = run_tvxdb({"show", (dir / c.file).string()});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
    }
}

TEST(TvxdbShow, EveryDatabaseFileOfTheDemoIsShown) {
    const fs::path demo = tvxdb_test::demo_dir();
    int shown_files = 0;
    for (const auto& [path, bytes] : tvxdb_test::snapshot(demo)) {
        // Files whose path starts with GAUGE or SEALTEST are left out of the check; any other file
        // in the demo must be one that show recognises, so a new kind of demo file needs either
        // support in show or an exception here.
        if (path.rfind("GAUGE", 0) == 0 || path.rfind("SEALTEST", 0) == 0) continue;
        for (const char* form : {"--json", ""}) {
            std::vector<std::string> args{"show", (demo / path).string()};
            // The empty form stands for the plain output, so no argument is added for it; --json
            // goes in after "show" and before the file.
            if (*form) args.insert(args.begin() + 1, form);
            const auto r = run_tvxdb(args);
            EXPECT_EQ(r.status, 0) << path << ": " << r.err;
            EXPECT_NE(r.out.find(fs::path(path).filename().string()), std::string::npos) << path;
        }
        ++shown_files;
    }
    // Without this the test would pass with nothing checked if the snapshot came back empty or the
    // skip above matched too much.
    EXPECT_GT(shown_files, 60);
}

// The heading counts the file's records, not the values shown from them.
TEST(TvxdbShow, WeibullStudyHeadingCountsTheFileRecords) {
    // The older study holds 12 values in its second record, so a heading that counted values would
    // say 12 where 2 is expected.
    const fs::path dir = fixture();
    const auto old = run_tvxdb({"show", (dir / "OLD/W-1-1").string()});
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_EQ(old.out.substr(0, old.out.find('\n')),
              "W-1-1: Weibull study (older layout), record length 240, 2 records");
    // 37 bytes hold no whole record of 240, so the count rounds down to 0. The file is still shown
    // without an error, and comparing the entire output proves that no record or value follows the
    // heading.
    write(dir / "OLD/W-1-2", std::string(37, ' '));  // not one whole record
    const auto cut = run_tvxdb({"show", (dir / "OLD/W-1-2").string()});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out, "W-1-2: Weibull study (older layout), record length 240, 0 records\n");
}

namespace {

// Paths are found as the programs find them: a folder or file in another letter case.
TEST(TvxdbShow, FindsFilesInEitherLetterCase) {
    const fs::path dir = fixture();
    const auto lower = run_tvxdb({"show", (dir / "w/library.w").string()});
    ASSERT_EQ(lower.status, 0) << lower.err;
    // Identical output also means the heading gives the file's name as it is on disk, not in the
    // letter case that was typed.
    EXPECT_EQ(lower.out, run_tvxdb({"show", (dir / "W/LIBRARY.W").string()}).out);
    const auto study = run_tvxdb({"export-csv", (dir / "old/w-1-1").string()});
    ASSERT_EQ(study.status, 0) << study.err;
    EXPECT_EQ(study.out, run_tvxdb({"export-csv", (dir / "OLD/W-1-1").string()}).out);
    fs::remove_all(dir);
}

// Of several names in other letter cases tvxdb takes the one the programs take, the first in
// byte order ("DATA"), wherever the directory lists it: all sixteen spellings but the one asked
// for, made in both orders in two folders, so that the directory's own order is unlikely to
// put "DATA" first.
TEST(TvxdbShow, OfNamesInOtherLetterCasesTakesTheOneTheProgramsTake) {
    std::vector<std::string> names;
    // Each bit of the mask makes one letter a capital, the highest bit the first letter: 0 gives
    // "data", 8 gives "Data" and 15 gives "DATA". Subtracting 32 turns a small ASCII letter into
    // its capital. With "Data" left out, 15 names remain, which need a file system that tells
    // letter case apart.
    for (int mask = 0; mask < 16; ++mask) {
        std::string name = "data";
        for (int i = 0; i < 4; ++i)
            if (mask & (8 >> i)) name[static_cast<std::size_t>(i)] -= 32;
        if (name != "Data") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.front(), "DATA");
    const fs::path dir = support::make_temp_dir();
    for (const bool reversed : {false, true}) {
        const fs::path folder = dir / (reversed ? "reversed" : "ascending");
        fs::create_directory(folder);
        if (reversed) std::reverse(names.begin(), names.end());
        for (const std::string& name : names) std::ofstream(folder / name) << name;
        EXPECT_EQ(tvxdb::find_beside(folder, "Data"), folder / "DATA");
        // The programs' own path lookup is held to the same answer, so the tool and the programs
        // cannot come to open different files for one name.
        EXPECT_EQ(pc::resolve_path((folder / "Data").string(), pc::Settings{}),
                  (folder / "DATA").string());
        // An exact match wins even though "DATA" comes earlier in byte order.
        EXPECT_EQ(tvxdb::find_beside(folder, "dAtA"), folder / "dAtA") << "the exact name";
        // With no match in any letter case, the name comes back as it was asked for, so the caller
        // still has a path to create or to name in an error.
        EXPECT_EQ(tvxdb::find_beside(folder, "W-1-1"), folder / "W-1-1") << "no such entry";
    }
    fs::remove_all(dir);
}

}  // namespace
