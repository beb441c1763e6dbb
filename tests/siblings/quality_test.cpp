// The quality stand-ins on the demo installation: the manager's choice of kind, volume,
// product and study, the programs it starts on that study, what KX-ENT and the database
// manager show, and the walk from HUB-MAIN to every quality program and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "suite_fixture.h"
#include "support/transcript.h"

namespace {

using support::ascii_cells;

// The demo installation in work/.
void write_demo(const fixture::Install& install) {
    const std::string command = std::string(TALVEX_BIN_DIR) + "/tvxdb demo " +
                                install.work.string() + " --force >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// "NAME fresh" or "NAME chained" for every program start of a transcript, in order.
std::vector<std::string> starts(const std::string& transcript) {
    std::vector<std::string> out;
    std::istringstream in(transcript);
    std::string line;
    const std::string tag = "--- start program=";
    while (std::getline(in, line))
        if (line.rfind(tag, 0) == 0) out.push_back(line.substr(tag.size()));
    return out;
}

TEST(QualityStandIns, TheManagerPicksKindVolumeProductAndStudy) {
    fixture::Install install;
    write_demo(install);
    const auto r = install.run("KX-MAN", "<Dump>S<Dump>P<Dump>PPP<Dump>K<Dump>V<Dump>");
    const auto screens = support::screens_of(r.transcript);
    ASSERT_GE(screens.size(), 6u) << r.err;
    EXPECT_EQ(ascii_cells(screens[0], 6, 3, 63),
              "KIND CTL   VOLUME A   PRODUCT 1 BRG-HOUSING-4410   STUDY 1 OF 3");
    EXPECT_EQ(ascii_cells(screens[0], 18, 3, 37), "LIBRARY CTLDATA\\CTL-LIB.A: 5 PRODUCTS");
    EXPECT_EQ(ascii_cells(screens[0], 19, 3, 64),
              "> 1 BRG-HOUSING-4410 BH-4410   4 CHARS, SAMPLE SIZE 5, 3 STUDIES");
    EXPECT_EQ(ascii_cells(screens[0], 20, 3, 9), "  2 EMPTY");
    EXPECT_EQ(ascii_cells(screens[1], 6, 54, 12), "STUDY 2 OF 3");
    // The deleted slot 2 is passed over; after the last product the first comes again.
    EXPECT_EQ(ascii_cells(screens[2], 6, 25, 25), "PRODUCT 3 ZONE-TEST-PANEL");
    EXPECT_EQ(ascii_cells(screens[2], 21, 3, 1), ">");
    EXPECT_EQ(ascii_cells(screens[3], 6, 25, 26), "PRODUCT 1 BRG-HOUSING-4410");
    EXPECT_EQ(ascii_cells(screens[4], 6, 3, 63),
              "KIND MVG   VOLUME A   PRODUCT 1 MIX-BATCH-PH       STUDY 1 OF 2");
    EXPECT_EQ(ascii_cells(screens[5], 6, 3, 63),
              "KIND MVG   VOLUME B   PRODUCT 1 CURE-TIME-RESIN    STUDY 1 OF 1");
}

TEST(QualityStandIns, AVolumeWithoutALibraryHasNothingToStart) {
    fixture::Install install;
    write_demo(install);
    const auto r = install.run("KX-MAN", "VV6<Dump>");
    const std::string s = support::screen_of(r.transcript, -1);
    EXPECT_EQ(ascii_cells(s, 6, 3, 34), "KIND CTL   VOLUME C   NO PRODUCT  ");
    EXPECT_EQ(ascii_cells(s, 18, 3, 37), "LIBRARY CTLDATA\\CTL-LIB.C: 0 PRODUCTS");
    EXPECT_EQ(ascii_cells(s, 25, 3, 26), "CHOOSE A PRODUCT FIRST (P)");
    EXPECT_FALSE(install.exists("work/CTLDATA/CTL-LIB.C"));
}

// A change left half-way (what a killed import leaves: a study grown by a sample, the journal
// of its old length) is put back by the manager before it reads the library.
TEST(QualityStandIns, TheManagerPutsBackAChangeLeftHalfWay) {
    fixture::Install install;
    write_demo(install);
    const std::string study = install.read("work/CTLDATA/A/CTL-1.1");
    install.write("work/CTLDATA/A/CTL-1.1", study + std::string(150, 'X'));
    install.write(
        "work/CTLDATA/TALVEX.JNL",
        "TALVEX JOURNAL 1\nFILE 150 " + std::to_string(study.size()) + " A/CTL-1.1\nEND 1\n");
    const auto r = install.run("KX-MAN", "<Dump>");
    EXPECT_EQ(ascii_cells(support::screen_of(r.transcript, -1), 6, 3, 21), "KIND CTL   VOLUME A  ");
    EXPECT_EQ(install.read("work/CTLDATA/A/CTL-1.1"), study);
    EXPECT_FALSE(install.exists("work/CTLDATA/TALVEX.JNL"));
}

// HUB-MAIN -> KX-MAN -> GAUGEIMP (the demo's four gauge files) -> KX-ENT, which shows the
// imported samples -> MULTCHRT (401) -> KX-ENT -> KX-MAN -> MULTCHRT (400) -> CTL-MAN ->
// KX-MAN -> MULTCHRT (402) -> KX-OPER -> KX-MAN -> SHORTRUN -> KX-MAN -> PLOTPRN -> KX-MAN ->
// HUB-MAIN, which leaves to the shell.
TEST(SuiteWalk, FromHubMainThroughEachQualityProgramAndBack) {
    fixture::Install install;
    write_demo(install);
    std::string gauge;
    for (int c = 1; c <= 4; ++c) gauge += "gauge\\bh4410-" + std::to_string(c) + ".txt<Enter>";
    const auto r = install.run("HUB-MAIN",
                               "1<Enter>"
                               "6" +
                                   gauge +
                                   "<F1>"
                                   "<Dump>3"
                                   "6"
                                   "<Dump>2"
                                   "5"
                                   "6"
                                   "<Dump>2"
                                   "8"
                                   "6"
                                   "<Dump>2"
                                   "3"
                                   "<F2>Y"
                                   "1"
                                   "2"
                                   "3<Enter>");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(starts(r.transcript),
              (std::vector<std::string>{
                  "HUB-MAIN fresh", "KX-MAN fresh", "GAUGEIMP chained", "KX-ENT chained",
                  "MULTCHRT chained", "KX-ENT chained", "KX-MAN chained", "MULTCHRT chained",
                  "CTL-MAN chained", "KX-MAN chained", "MULTCHRT chained", "KX-OPER chained",
                  "KX-MAN chained", "SHORTRUN fresh", "KX-MAN fresh", "PLOTPRN fresh", "PP fresh",
                  "KX-MAN fresh", "HUB-MAIN fresh"}));
    const std::string& t = r.transcript;
    // KX-ENT after the import: the 30 samples of the demo and 8 more, the newest of today.
    EXPECT_NE(t.find("STUDY 1: 38 SAMPLES, THE NEWEST:"), std::string::npos);
    EXPECT_NE(t.find("   38  01-02-2026 10:20"), std::string::npos);
    EXPECT_NE(t.find("RETURNCODE 11"), std::string::npos);               // back from MULTCHRT
    EXPECT_NE(t.find("1 BRG-HOUSING-4410 BH-4410"), std::string::npos);  // CTL-MAN's list
    EXPECT_NE(t.find("CHARACTERISTICS READ FROM FILE 2 (4 RECORDS):"), std::string::npos);
    EXPECT_EQ(install.read("work/CTLDATA/A/CTL-1.1").size(), 39u * 150u);
}

}  // namespace
