// New quality work filled from the gauge: a product and a study made with tvxdb take the
// gauge files' samples in GAUGEIMP, and `tvxdb chart` then reads them.
#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "fixture.h"

namespace {

std::string run_tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"tvxdb"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    EXPECT_EQ(tvxdb::run_command(argv, out, err), 0) << err.str();
    return out.str();
}

}  // namespace

TEST(TvxdbRoundTrip, GaugeimpFillsANewStudyAndTheChartReadsIt) {
    gaugeimp_test::Database db;
    db.char_count = 2;
    db.sample_size = 3;
    const std::string dir = db.root.string();
    db.write("chars.csv",
             "name,description,nominal,plus,minus,digits,decimals\n"
             "CHAR 1,MM,1,0.1,0.1,1,3\n"
             "CHAR 2,MM,1,0.1,0.1,1,3\n");
    run_tool({"new-product", dir, "A", "--kind", "CTL", "--product", "BRG-HOUSING-4410",
              "--sample-size", "3", "--chars", dir + "/chars.csv"});
    run_tool({"new-study", dir, "A", "1", "--kind", "CTL"});
    db.gauge("A.TXT", gaugeimp_test::gauge_file(4, 3));
    db.gauge("B.TXT", gaugeimp_test::gauge_file(2, 3));
    const auto r = db.run(gaugeimp_test::name_files({"G:\\A.TXT", "G:\\B.TXT"}));
    ASSERT_EQ(r.started, "chained start KX-ENT");
    ASSERT_EQ(db.samples().size(), 4u);

    const std::string chart = run_tool({"chart", dir + "/CTLDATA/A/CTL-1.1"});
    // Readings 1.001 to 1.012 in groups of three: means 1.002, 1.005, 1.008, 1.011.
    EXPECT_NE(chart.find("samples 1 to 4"), std::string::npos) << chart;
    EXPECT_NE(chart.find("characteristic 1 CHAR 1: 4 points, limits CALC"), std::string::npos)
        << chart;
    EXPECT_NE(chart.find("centre 1.0065"), std::string::npos) << chart;
    EXPECT_NE(chart.find("characteristic 2 CHAR 2: 2 points"), std::string::npos) << chart;
}
