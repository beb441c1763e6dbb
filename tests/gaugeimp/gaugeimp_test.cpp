// GAUGEIMP in-process: the set-up screen and its fields, the F1 check, the samples and sample
// flags written, the problems and what they leave on the screen, the hand-over, and the trap's
// places (disk full, device failures, KX-ENT missing).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "gaugeimp.h"
#include "pc/keys.h"
#include "support/read_only_folder.h"
#include "support/run_program.h"
#include "support/sanitizers.h"
#include "support/transcript.h"

namespace {

using gaugeimp_test::Database;
using gaugeimp_test::enter;
using gaugeimp_test::gauge_file;
using gaugeimp_test::key;
using gaugeimp_test::name_files;
using gaugeimp_test::typed;

using Keys = std::vector<std::string>;

// `a` is taken by value, so a chain of + extends its own copy and leaves the operands as they
// were. This lets a test join typed text and named keys into one script.
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string f1 = key(pc::key::f1), f2 = key(pc::key::f2), f10 = key(pc::key::f10);
const std::string ctrl_left = key(pc::key::ctrl_left), ctrl_right = key(pc::key::ctrl_right);

TEST(Setup, FieldsMoveWithEnterAndTheControlArrows) {
    Database db;
    db.product({2, 2, 2}, 5);
    // Ctrl-Left on the first field stays; Enter and Ctrl-Right on the last stay.
    const auto keys = Keys{ctrl_left} + typed("a") + Keys{enter} + typed("b") + Keys{ctrl_right} +
                      typed("c") + Keys{enter, ctrl_right} + typed("D") + Keys{ctrl_left} +
                      typed("e") + Keys{f2};
    // The script goes to field 1 (a), 2 (b), 3 (c), stays on 3 (D) and returns to 2 (e). D and e
    // replace the letters already there, so entering a field, or staying on the last one, puts the
    // cursor back on its first cell.
    const auto r = db.run(keys);
    // The field is 30 cells wide: the letter, 29 filler characters, then blanks outside it.
    // Letters typed in lower case appear in upper case.
    EXPECT_EQ(r.at(-1, 15, 30, 32), "A" + std::string(29, '\xFE') + "  ");
    EXPECT_EQ(r.at(-1, 16, 30, 2), "E\xFE");
    EXPECT_EQ(r.at(-1, 17, 30, 2), "D\xFE");  // typed over "C" on the last field
    EXPECT_EQ(r.at(-1, 18, 30, 2), "  ");     // no fourth field
    EXPECT_EQ(r.started, "chained start KX-ENT");
}

TEST(Setup, TheScreenOfAProductWithThreeCharacteristics) {
    Database db;
    db.product({2, 2, 2}, 5);
    const auto r = db.run({f2});
    // "\xC9" and "CTL" must stay separate literals, since a hex escape would take the C as one
    // more digit. The pieces add up to 80 cells, so the corner "\xBB" falls in the last column.
    EXPECT_EQ(r.at(0, 1, 1, 80),
              "\xC9"
              "CTL" +
                  std::string(13, '\xCD') + "INSTRUCTIONS" + std::string(15, '\xCD') + "\xCB" +
                  std::string(5, '\xCD') + "VOLUME: A" + std::string(7, '\xCD') + "01-02-2026" +
                  std::string(3, '\xCD') + "\xBB");
    EXPECT_EQ(r.at(0, 7, 47, 26), "PART NO.: BRG-HOUSING-4410");
    EXPECT_EQ(r.at(0, 9, 47, 15), "STUDY NO. :   1");
    EXPECT_EQ(r.at(0, 10, 47, 23), "OPERATOR  :  J. MARSH  ");
    EXPECT_EQ(r.at(0, 11, 26, 27), "File Setup For Starrett 742");
    EXPECT_EQ(r.at(0, 14, 10, 9), "Char. No.");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(r.at(0, 14 + c, 13, 2), " " + std::to_string(c));
    EXPECT_EQ(r.at(0, 18, 13, 2), "  ");
}

TEST(Setup, AMissingFileIsInvalidAndTheEditingStartsAgainAtTheFirstField) {
    Database db;
    db.product({2, 2, 2}, 5);
    db.gauge("A.TXT", gauge_file(3, 5));
    const std::string before = db.study_bytes();
    // Field 3 names a missing file; after INVALID and a key, typing goes to field 1.
    const auto keys = typed("G:\\A.TXT") + Keys{enter, enter} + typed("G:\\NONE.TXT") +
                      Keys{f1, "x"} + typed("Q") + Keys{f2};
    // The last three waits are the one at the message, which takes "x", the one that takes "Q" and
    // the one that takes F2. The indexes -3, -2 and -1 below rely on exactly these keys ending the
    // script.
    const auto r = db.run(keys);
    EXPECT_EQ(r.at(-3, 15, 65, 7), "INVALID");
    EXPECT_EQ(r.at(-2, 15, 65, 7), "       ");
    // Only the first letter has changed, so the names already entered survive a failed check and
    // are edited in place.
    EXPECT_EQ(r.at(-1, 15, 30, 9), "Q:\\A.TXT\xFE");
    EXPECT_EQ(db.study_bytes(), before);
    EXPECT_EQ(r.started, "chained start KX-ENT");
}

TEST(Setup, F2WithNamesFilledWritesNothingAndHandsOverWithReturnCode1) {
    Database db;
    db.product({2, 2}, 5, 3);
    db.gauge("A.TXT", gauge_file(3, 5));
    const std::string before = db.study_bytes();
    const auto r = db.run(typed("G:\\A.TXT") + Keys{enter, f2});
    EXPECT_EQ(db.study_bytes(), before);
    EXPECT_FALSE(db.exists("CTLDATA/A/CTLX-1.1"));
    ASSERT_EQ(r.started, "chained start KX-ENT");
    // A completed save also returns 1, so this code alone does not tell KX-ENT whether samples
    // were added.
    EXPECT_EQ(r.handed->ReturnCode, 1);
    // What GAUGEIMP does not use reaches KX-ENT as it was.
    EXPECT_EQ(r.handed->Reserved27, "KX-ENT'S OWN");
    EXPECT_EQ(r.handed->StudyLabel2, "MACHINE   ");
    EXPECT_EQ(r.handed->StudyCount, 1);
}

TEST(Saving, ThreeCharacteristicsOfFourSixAndNoSamples) {
    Database db;
    db.product({3, 3, 3}, 5);
    db.gauge("A.TXT", gauge_file(4, 5));
    db.gauge("B.TXT", gauge_file(6, 5));
    const auto r = db.run(name_files({"G:\\A.TXT", "G:\\B.TXT", ""}));
    ASSERT_EQ(r.started, "chained start KX-ENT");
    const auto samples = db.samples();
    ASSERT_EQ(samples.size(), 6u);
    for (std::size_t s = 0; s < 6; ++s) {
        EXPECT_EQ(samples[s].Date, "01-02-2026");
        EXPECT_EQ(samples[s].Time, "10:20");
        EXPECT_EQ(samples[s].Remark, std::string(20, ' '));
        EXPECT_EQ(samples[s].blocks[0].Flag, s < 4 ? 'T' : 'S');
        EXPECT_EQ(samples[s].blocks[1].Flag, 'T');
        EXPECT_EQ(samples[s].blocks[2].Flag, 'S');
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(samples[s].blocks[1].Measurement[static_cast<std::size_t>(j)],
                      1.0f + 0.001f * static_cast<float>(s * 5 + j + 1));
            EXPECT_TRUE(
                tvx::is_not_set(samples[s].blocks[2].Measurement[static_cast<std::size_t>(j)]));
        }
    }
    // The block's unused bytes and the record's unused bytes are blanks.
    const std::string bytes = db.study_bytes();
    const std::size_t record2 = 125;
    EXPECT_EQ(bytes.substr(record2 + 35, 15), std::string(15, ' '));
    EXPECT_EQ(bytes.substr(record2 + 50 + 21, 4), "    ");
    EXPECT_EQ(bytes.substr(record2 + 75, 1), "T");
    // The block holds the last characteristic and the study's attributes.
    EXPECT_EQ(r.handed->CharName, "CHAR 3         ");
    EXPECT_EQ(r.handed->StudyAttribute2, "LATHE 4   ");
    EXPECT_EQ(r.handed->ReturnCode, 1);
}

TEST(Saving, ReadingsRoundedToTheDecimalPlacesInSinglePrecision) {
    Database db;
    db.product({2}, 3);
    // As a float, 1.005 lies just below 1.005, so scaling it in double precision would round down
    // to 1.00. Times 100 in single precision it becomes exactly 100.5 and rounds up to 1.01; 2.675
    // behaves the same way. The expected values depend on that precision.
    db.gauge("A.TXT", gauge_file({{"2.345", "-2.345", "2.344"}, {"1.005", "2.675", "-0.0049"}}));
    db.run(name_files({"G:\\A.TXT"}));
    const auto samples = db.samples();
    ASSERT_EQ(samples.size(), 2u);
    const auto& a = samples[0].blocks[0].Measurement;
    const auto& b = samples[1].blocks[0].Measurement;
    EXPECT_EQ(a[0], 2.35f);
    EXPECT_EQ(a[1], -2.35f);
    EXPECT_EQ(a[2], 2.34f);
    EXPECT_EQ(b[0], 1.01f);
    EXPECT_EQ(b[1], 2.68f);
    EXPECT_EQ(b[2], 0.0f);
}

TEST(Saving, RoundTo) {
    const struct {
        float x;
        int d;
        float rounded;
    } cases[] = {
        {2.5f, 0, 3.0f},    {-2.5f, 0, -3.0f},     {0.0f, 2, 0.0f},
        {1.005f, 2, 1.01f}, {2.675f, 2, 2.68f},    {12.3456f, 3, 12.346f},
        {1e30f, 2, 1e30f},  {3.0e38f, 5, 3.0e38f}, {1.25f, -1, 1.0f},
    };
    // Halves go away from zero, so -2.5 becomes -3. Values too large to scale, such as 3.0e38 at 5
    // places, come back unchanged and not as infinity, and negative places count as 0, so 1.25 at
    // -1 gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(gaugeimp::RoundTo(c.x, c.d), c.rounded) << c.x << " to " << c.d;
}

TEST(Saving, AShortLastGroupKeepsItsMissingReadingsNotSet) {
    Database db;
    db.product({1}, 3);
    db.gauge("A.TXT", gauge_file({{"1", "2", "3"}, {"4", "5", "6"}, {"7.04"}}));
    db.run(name_files({"G:\\A.TXT"}));
    const auto samples = db.samples();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2].blocks[0].Flag, 'T');
    // 7.04 is rounded to the one decimal place of the product, while the places without a reading
    // must pass through rounding with their not-set mark intact.
    EXPECT_EQ(samples[2].blocks[0].Measurement[0], 7.0f);
    EXPECT_TRUE(tvx::is_not_set(samples[2].blocks[0].Measurement[1]));
    EXPECT_TRUE(tvx::is_not_set(samples[2].blocks[0].Measurement[2]));
}

TEST(Saving, SampleFlagsForTheStudyAndTheNewSamples) {
    for (const bool earlier_flags : {false, true}) {
        Database db;
        db.product({2}, 2, 10);
        std::string kept;
        // A flag record is 1 + 40 + 4 = 45 bytes, so the ten earlier ones make the 450 bytes
        // compared at the end.
        for (int r = 0; r < 10; ++r) kept += "Y" + std::string(40, 'k') + "ABCD";
        if (earlier_flags) db.write("CTLDATA/A/CTLX-1.1", kept);
        db.gauge("A.TXT", gauge_file(6, 2));
        db.run(name_files({"G:\\A.TXT"}));
        EXPECT_EQ(db.samples().size(), 16u);
        const auto flags = db.flags();
        ASSERT_EQ(flags.size(), 16u) << earlier_flags;
        // Without an earlier flag file the ten old samples get "N" records too, so record r always
        // belongs to sample r; with one, only the six new samples are added.
        for (std::size_t r = 0; r < 16; ++r) {
            const bool old = earlier_flags && r < 10;
            EXPECT_EQ(flags[r].Flag, old ? "Y" : "N") << r;
            EXPECT_EQ(flags[r].Text, std::string(40, old ? 'k' : ' ')) << r;
        }
        if (earlier_flags) {
            // The byte comparison also covers the last four bytes of each record, which the checks
            // of Flag and Text do not look at.
            EXPECT_EQ(db.read("CTLDATA/A/CTLX-1.1").substr(0, 450), kept);
        }
    }
}

TEST(Saving, AStudyWithoutItsHeaderGetsABlankOne) {
    Database db;
    db.product({2}, 2);
    db.write("CTLDATA/A/CTL-1.1", "");
    db.gauge("A.TXT", gauge_file(2, 2));
    db.run(name_files({"G:\\A.TXT"}));
    // With one characteristic a record is 50 + 25 = 75 bytes. The blank header keeps the first
    // place, so that the two new samples start at the second record.
    EXPECT_EQ(db.study_bytes().substr(0, 75), std::string(75, ' '));
    EXPECT_EQ(db.samples().size(), 2u);
}

// The problem line at row 10 and its "*" beside the characteristic, then nothing written.
TEST(Problems, TheMessageAndTheStarAtTheRowOfTheFile) {
    const struct {
        const char* what;
        std::string second_file;  // the file of characteristic 2 (characteristic 1 is fine)
        const char* message;
        bool star;
    } cases[] = {
        {"a group of 7 lines", gauge_file({std::vector<std::string>(7, "1"), {"1", "1"}}),
         "* Invalid Sample Size in Data File", true},
        {"sizes 5 then 4",
         gauge_file({std::vector<std::string>(5, "1"), {"1", "1", "1", "1"}, {"1"}}),
         "* Inconsistent Sample sizes in Data File", true},
        {"ends before line 12", "1\r\n2\r\n3\r\n", "* Error when reading Data File", true},
        {"1e999", gauge_file({{"1", "1e999", "1", "1", "1"}, {"1"}}),
         "* Error when reading Data File", true},
        {"groups of 4, the product's size is 5", gauge_file(3, 4),
         "* Data File Sample Size NOT = Database", true},
    };
    for (const auto& c : cases) {
        Database db;
        db.product({2, 2, 2}, 5, 2);
        db.gauge("A.TXT", gauge_file(3, 5));
        db.gauge("B.TXT", c.second_file);
        db.gauge("C.TXT", gauge_file(3, 5));
        const std::string before = db.study_bytes();
        // The bad file sits between two good ones, so a program that wrote each file as it read it
        // would already have stored A.TXT. The "x" answers the wait at the message.
        const auto r = db.run(name_files({"G:\\A.TXT", "G:\\B.TXT", "G:\\C.TXT"}) + Keys{"x"});
        // The message is padded to 40 cells, so leftovers of other text behind it would fail as
        // well.
        EXPECT_EQ(r.at(-1, 10, 2, 40), (c.message + std::string(40, ' ')).substr(0, 40)) << c.what;
        EXPECT_EQ(r.at(-1, 16, 10, 1), c.star ? "*" : " ") << c.what;
        EXPECT_EQ(r.at(-1, 15, 10, 1), " ") << c.what;
        EXPECT_EQ(db.study_bytes(), before) << c.what;
        EXPECT_FALSE(db.exists("CTLDATA/A/CTLX-1.1")) << c.what;
        EXPECT_EQ(r.started, "chained start KX-ENT") << c.what;
    }
}

// The size compared with the product's is the one measured in the last file named: no file
// named, or a last file without readings (line 10 not above 0, also in a file of 10 lines),
// whatever the earlier files held.
TEST(Problems, NoReadingsInTheLastFileIsTheSampleSizeProblemWithoutAStar) {
    const std::string ten_lines = gauge_file({}, 0).substr(0, gauge_file({}, 0).rfind("CODE"));
    for (const auto& names : std::vector<std::vector<std::string>>{
             {"", ""}, {"G:\\E.TXT", ""}, {"G:\\A.TXT", "G:\\E.TXT"}, {"G:\\A.TXT", "G:\\T.TXT"}}) {
        SCOPED_TRACE(names[0] + " " + names[1]);
        Database db;
        db.product({2, 2}, 5, 2);
        db.gauge("A.TXT", gauge_file(3, 5));
        db.gauge("E.TXT", gauge_file({}, 0));
        db.gauge("T.TXT", ten_lines);
        const std::string before = db.study_bytes();
        const auto r = db.run(name_files(names) + Keys{"x"});
        EXPECT_EQ(r.at(-1, 10, 2, 38), "* Data File Sample Size NOT = Database");
        EXPECT_EQ(r.at(-1, 15, 10, 1) + r.at(-1, 16, 10, 1), "  ");
        EXPECT_EQ(db.study_bytes(), before);
        EXPECT_FALSE(db.exists("CTLDATA/A/CTLX-1.1")) << "no sample flags";
        EXPECT_EQ(r.started, "chained start KX-ENT");
    }
}

// An earlier file without readings gives its characteristic "S" blocks beside the samples of
// the last file.
TEST(Saving, AnEarlierFileWithoutReadingsGivesNoDataBlocks) {
    Database db;
    db.product({2, 2}, 5);
    db.gauge("E.TXT", gauge_file({}, 0));
    db.gauge("A.TXT", gauge_file(3, 5));
    const auto r = db.run(name_files({"G:\\E.TXT", "G:\\A.TXT"}));
    ASSERT_EQ(r.started, "chained start KX-ENT");
    const auto samples = db.samples();
    ASSERT_EQ(samples.size(), 3u);
    for (const auto& sample : samples) {
        EXPECT_EQ(sample.blocks[0].Flag, 'S');
        EXPECT_EQ(sample.blocks[1].Flag, 'T');
    }
}

TEST(Trap, ADiskFullWhileWritingShowsItsLineAndEndsAfterF10) {
    Database db;
    db.product({2}, 2, 1);
    db.gauge("A.TXT", gauge_file(5, 2));
    const std::string before = db.study_bytes();
    // The journal's four lines, the study's header, then the first sample and the second.
    const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{"x", f10}, "write=61@7");
    EXPECT_EQ(r.at(-2, 25, 3, 37), "DATA DISK IS FULL. <F10> TO CONTINUE.");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.started, "");
    // The samples written before go again: the study and its flags change together or not.
    EXPECT_EQ(db.study_bytes(), before);
}

TEST(Trap, ADeviceFailureRepeatsOnF10AndLeavesOnF2) {
    for (const bool leave : {false, true}) {
        Database db;
        db.product({2}, 2);
        db.gauge("A.TXT", gauge_file(3, 2));
        // The fault strikes the fourth read once. F10 repeats that read, which then succeeds, and
        // all three samples are saved; F2 gives up the import with nothing saved, yet still hands
        // over to KX-ENT.
        const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{leave ? f2 : f10}, "read=71@4");
        EXPECT_EQ(r.at(-1, 25, 3, 75),
                  "DISK ERROR, CORRECT AND PRESS <F10>  or  <F2> EXIT                         ");
        EXPECT_EQ(db.samples().size(), leave ? 0u : 3u);
        EXPECT_EQ(r.started, "chained start KX-ENT");
    }
}

TEST(Trap, AnyOtherFailureShowsTheFatalLine) {
    Database db;
    db.product({2}, 2);
    db.gauge("A.TXT", gauge_file(3, 2));
    // The journal's four lines, then the first sample.
    const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{"x"}, "write=75@5");
    EXPECT_EQ(r.at(-1, 25, 3, 61), "SYSTEM ERROR #  75  AT LINE #  3350 .  PRESS ANY KEY TO EXIT.");
    EXPECT_EQ(r.status, 1);
}

TEST(Trap, KxEntMissingAtTheHandOver) {
    Database db;
    db.product({2}, 2);
    // The last argument takes KX-ENT away. F2 asks for the hand-over, and the "x" answers the
    // message that replaces it.
    const auto r = db.run(db.block(), {f2, "x"}, "", false);
    EXPECT_EQ(r.at(-1, 1, 1, 6), "KX-ENT");
    EXPECT_EQ(r.at(-1, 13, 20, 28), "UNABLE TO FIND PROGRAM FILE.");
    EXPECT_EQ(r.at(-1, 14, 20, 16), "ANY KEY TO EXIT.");
    EXPECT_EQ(r.status, 1);
}

TEST(BadInput, NothingIsWrittenUnlessEveryFileWasRead) {
    const std::string garbage = gaugeimp_test::garbage(99, 50000);
    // 2000 groups of 5 are 10,000 readings of a correct size, so it is their number that gets this
    // file refused.
    const std::string ten_thousand = gauge_file(
        std::vector<std::vector<std::string>>(2000, std::vector<std::string>(5, "3.25")));
    const std::string wide_lines =
        gauge_file({std::vector<std::string>(5, std::string(100000, '5')), {"1"}});
    // The last file is not refused: "nan" reads as 0 and its first group has the product's size,
    // so this case does add samples. That is why the checks below allow the study to grow.
    for (const std::string& bad :
         {garbage, ten_thousand, wide_lines, gauge_file({{"nan", "1", "1", "1", "1"}, {"1"}})}) {
        Database db;
        db.product({2, 2}, 5, 1);
        db.gauge("A.TXT", gauge_file(3, 5));
        db.gauge("B.TXT", bad);
        const std::string before = db.study_bytes();
        const auto r = db.run(name_files({"G:\\A.TXT", "G:\\B.TXT"}) + Keys{"x"});
        EXPECT_EQ(r.started, "chained start KX-ENT");
        const std::string after = db.study_bytes();
        // Whatever was in the study must still be its beginning, byte for byte, and any growth
        // must be whole records of 50 + 2 x 25 = 100 bytes.
        EXPECT_EQ(after.compare(0, before.size(), before), 0);
        EXPECT_EQ(after.size() % 100, 0u);
        for (const auto& s : db.samples())
            for (const auto& b : s.blocks)
                for (float v : b.Measurement) EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace

namespace {

// The set-up screen as the program shows it, colours included, then KX-ENT takes over.
TEST(Program, TheSetupScreenAndTheHandOverToKxEnt) {
    Database db;
    db.product({2, 3, 4, 1}, 5);
    tvx::HandOffBlock b = db.block();
    b.DataPath = "";
    // The block reaches the program as a text file named by TALVEX_HANDOFF, so this test also
    // covers reading it, besides the screen.
    const std::string handoff =
        support::handoff_file(pc::write_handoff_text(tvx::write_handoff_block(b)));
    // <Dump> records the screen after the name is typed and before F2 leaves it; that first dump
    // is what the golden file is compared with.
    const support::RunResult r =
        db.run_in(".", "GAUGEIMP", "g:\\a.txt<Dump><F2>", {{"TALVEX_HANDOFF", handoff}});
    EXPECT_EQ(r.status, 3) << r.err;  // the keys ran out in KX-ENT
    support::expect_golden("gaugeimp/setup.golden", support::screen_of(r.transcript, 1));
    EXPECT_NE(r.transcript.find("--- handover from=GAUGEIMP to=KX-ENT chained"), std::string::npos);
    EXPECT_NE(r.transcript.find("RETURNCODE 1"), std::string::npos);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A study or sample-flag file replaced by a link to a file outside the folder is refused for
// writing (error 75, the fatal line), the link named in the host title; the file outside keeps
// every byte.
TEST(OutsideTheDatabase, ALinkInPlaceOfTheStudyOrItsFlagsIsNeverWrittenThrough) {
    for (const std::string name : {"CTL-1.1", "CTLX-1.1"}) {
        SCOPED_TRACE(name);
        Database db;
        db.product({2}, 2, 1);
        db.gauge("A.TXT", gauge_file(3, 2));
        std::string text;
        for (int line = 1; line <= 37; ++line)
            text += "line " + std::to_string(line) + " of notes\n";
        db.write("elsewhere/notes.txt", text);
        const fs::path link = db.root / "CTLDATA/A" / name;
        fs::remove(link);
        fs::create_symlink(db.root / "elsewhere/notes.txt", link);
        const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{"x"});
        EXPECT_EQ(r.at(-1, 25, 3, 18), "SYSTEM ERROR #  75");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.titles.back().find(link.string() + ": a symbolic link to "), std::string::npos)
            << r.titles.back();
        EXPECT_EQ(db.read("elsewhere/notes.txt"), text);
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A study on a read-only file system (or one without write permission) shows the disk error
// line, and the host title gives the system's reason for it, not the descriptor's.
TEST(OutsideTheDatabase, AReadOnlyStudySaysWhyItCannotBeWritten) {
    Database db;
    db.product({2}, 2, 1);
    db.gauge("A.TXT", gauge_file(3, 2));
    const std::string before = db.study_bytes();
    support::ReadOnlyFolder read_only((db.root / "CTLDATA/A").string());
    if (!read_only.made()) GTEST_SKIP() << "no read-only folder can be made here";
    const auto r = db.run(name_files({"G:\\A.TXT"}) + Keys{f2});
    EXPECT_EQ(r.at(-1, 25, 3, 11), "DISK ERROR,");
    // The journal takes the lengths of the study and its flags before anything is written, and
    // the flag file, missing, cannot be made there.
    EXPECT_EQ(r.titles.back(), "TALVEX: open for writing " +
                                   (db.root / "CTLDATA/A/CTLX-1.1").string() + ": " +
                                   read_only.reason());
    EXPECT_EQ(db.study_bytes(), before);
}

// A gauge file of 2 GB without a line end (sparse: it costs no disk) is read no further than a
// line's bound: the file's problem at once, in the memory of a small one, nothing written.
TEST(OutsideTheDatabase, AHugeGaugeFileIsAProblemOfTheFileInBoundedMemory) {
    Database db;
    db.product({2, 2}, 2, 1);
    db.gauge("A.TXT", gauge_file(3, 2));
    db.gauge("B.TXT", "");
    fs::resize_file(db.root / "GAUGE/B.TXT", std::uintmax_t{2} << 30);
    const std::string before = db.study_bytes();
    tvx::HandOffBlock b = db.block();
    const std::string handoff =
        support::handoff_file(pc::write_handoff_text(tvx::write_handoff_block(b)));
    const support::RunResult r =
        db.run_in(".", "GAUGEIMP", "g:\\a.txt<Enter>g:\\b.txt<Enter><F1><Dump>x",
                  {{"TALVEX_HANDOFF", handoff}, {"TALVEX_DRIVE_G", (db.root / "GAUGE").string()}});
    EXPECT_EQ(r.status, 3) << r.err;  // the keys ran out in KX-ENT
    const std::string screen = support::screen_of(r.transcript, 1);
    EXPECT_EQ(support::ascii_cells(screen, 10, 2, 30), "* Error when reading Data File") << screen;
    EXPECT_EQ(support::ascii_cells(screen, 16, 10, 1), "*");
    EXPECT_EQ(db.study_bytes(), before);
    if (support::sanitized) return;  // the sanitizers' own memory is no measure of the program's
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes at the peak";
}

}  // namespace
