// MULTCHRT between the quality stand-ins as separate programs: the chained starts carry the
// block, and the characteristic file left open as file 2 is read by KX-OPER.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fixture.h"
#include "support/run_program.h"
#include "tvx/bytes.h"

namespace {

using multchrt_test::characteristic;
using multchrt_test::Database;
using multchrt_test::sample;

// A hand-off file as a chained start leaves it, with the platform's name pattern.
std::string handoff_file(const pc::HandOff& items) {
    return support::handoff_file(pc::write_handoff_text(items));
}

void three_characteristics(Database& db, int item) {
    std::vector<tvx::SampleRecord> w;
    for (int k = 0; k < 6; ++k) {
        const float v = 1.0f + 0.1f * static_cast<float>(k % 3);
        w.push_back(sample({{v, v}, {v, v + 0.1f}, {}}));
    }
    db.product(item, {characteristic("LENGTH"), characteristic("WIDTH"), characteristic("DEPTH")},
               2, w);
}

TEST(Programs, KxOperReadsTheCharacteristicFileLeftOpen) {
    Database db;
    three_characteristics(db, 1);
    tvx::HandOffBlock b = db.block(1, 3, 2);
    b.DataPath = "";  // the database below the current folder
    b.ReturnCode = 402;
    const support::RunResult r = support::run_program(
        "MULTCHRT", "6", db.dir(), {{"TALVEX_HANDOFF", handoff_file(tvx::write_handoff_block(b))}});
    EXPECT_EQ(r.status, 3) << r.err;  // the keys ran out in KX-OPER
    const std::string& t = r.transcript;
    EXPECT_NE(t.find("--- handover from=MULTCHRT to=KX-OPER chained"), std::string::npos) << t;
    EXPECT_NE(t.find("KX-OPER  -  OPERATOR PROGRAM  (STAND-IN)"), std::string::npos);
    EXPECT_NE(t.find("CHARACTERISTICS READ FROM FILE 2 (3 RECORDS):"), std::string::npos);
    for (const char* line : {"1 LENGTH", "2 WIDTH", "3 DEPTH"})
        EXPECT_NE(t.find(line), std::string::npos) << line;
    EXPECT_NE(t.find("RETURNCODE 402"), std::string::npos);
    EXPECT_NE(t.find("CHARNUMBER 2"), std::string::npos);
}

TEST(Programs, KxManChartsTheZoneProductAndTheManagerTakesOver) {
    Database db;
    // Library of volume A: product 3 with three characteristics, sample size 2, 2 studies.
    std::string library;
    for (int item = 1; item <= 3; ++item) {
        tvx::LibraryRecord rec;
        rec.ProductText = "PRODUCT-" + std::to_string(item);
        rec.CharCount = 3;
        rec.SampleSize = 2;
        rec.StudyCount = 2;
        const tvx::Bytes bytes = tvx::encode_library_record(rec);
        library.append(bytes.begin(), bytes.end());
    }
    support::write_file(db.dir() + "/CTLDATA/CTL-LIB.A", library);
    support::write_file(db.dir() + "/SP.DAT", "\"\",\"C\",\"C\",\"1\"\r\n");
    three_characteristics(db, 3);
    const support::RunResult r = support::run_program("KX-MAN", "4<Dump>61<Dump>62", db.dir());
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string& t = r.transcript;
    std::string starts;
    for (std::size_t at = t.find("--- start "); at != std::string::npos;
         at = t.find("--- start ", at + 1))
        starts += t.substr(at, t.find('\n', at) - at) + "\n";
    EXPECT_EQ(starts,
              "--- start program=KX-MAN fresh\n"
              "--- start program=MULTCHRT chained\n"
              "--- start program=CTL-MAN chained\n"
              "--- start program=MULTCHRT chained\n"
              "--- start program=CTL-MAN chained\n"
              "--- start program=KX-MAN chained\n");
    const std::vector<std::string> screens = support::screens_of(t);
    ASSERT_GE(screens.size(), 3u);
    EXPECT_NE(screens[1].find("CHAR: LENGTH"), std::string::npos) << screens[1];
    EXPECT_NE(t.find("KIND CTL   VOLUME A   ITEM 3   STUDY 1   CHARNUMBER 1"), std::string::npos);
    // The manager's next study: study 2 charted, then back to the manager.
    EXPECT_NE(t.find("KIND CTL   VOLUME A   ITEM 3   STUDY 2   CHARNUMBER 1"), std::string::npos);
    EXPECT_NE(t.find("PRODUCT PRODUCT-3          CHARCOUNT 3"), std::string::npos);
}

// A block whose item is not of its type is a bad hand-off file: the program ends at once with
// a message naming it.
TEST(Programs, ItemNotOfItsTypeEndsWithAMessage) {
    Database db;
    pc::HandOff h = tvx::write_handoff_block(db.block(1, 3, 2));
    h.set("CharCount", "three");
    const support::RunResult r =
        support::run_program("MULTCHRT", "6", db.dir(), {{"TALVEX_HANDOFF", handoff_file(h)}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("CharCount=\"three\""), std::string::npos) << r.err;
    EXPECT_EQ(r.transcript.find("--- handover"), std::string::npos);
}

// The demo's zone test product from the quality manager: the four-chart view, the capability
// view, the zone view of both characteristics and back, the manager, and the next study.
TEST(Programs, DemoWalkThroughTheViews) {
    const std::string dir = support::make_temp_dir();
    ASSERT_EQ(std::system((std::string(TALVEX_BIN_DIR) + "/tvxdb demo " + dir).c_str()), 0);
    const std::string keys =
        support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/multchrt/demo_walk.keys");
    const support::RunResult r = support::run_program("KX-MAN", keys, dir);
    EXPECT_EQ(r.status, 3) << r.err;  // the keys run out in CTL-MAN
    support::expect_golden("multchrt/demo_walk.golden", r.transcript);
    std::filesystem::remove_all(dir);
}

}  // namespace
