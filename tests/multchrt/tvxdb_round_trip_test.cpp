// New quality work charted: a product and a study made with tvxdb and filled by import-csv are
// shown by SHORTRUN and MULTCHRT, and MULTCHRT's zone message and limits are the ones
// `tvxdb chart` reports.
#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "fixture.h"
#include "support/run_program.h"
#include "tvx/control_chart.h"
#include "tvx/format.h"

namespace {

using multchrt_test::Database;

// Runs the tool inside the test process, with "tvxdb" standing where the program name goes. A
// nonzero result is recorded with the error text but does not stop the test, so the caller still
// gets whatever was printed.
std::string run_tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"tvxdb"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    EXPECT_EQ(tvxdb::run_command(argv, out, err), 0) << err.str();
    return out.str();
}

// The number after `"name":` from `from` on in a JSON text.
float json_number(const std::string& json, const std::string& name, std::size_t from = 0) {
    // This is a plain text search that takes the first match, so a name that occurs in several
    // objects needs a `from` inside the right one.
    const std::size_t at = json.find("\"" + name + "\":", from);
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    // The 3 skips the two quotes and the colon: for "lcl" the number starts 6 characters after the
    // match. stof then stops at the first character that cannot belong to the number.
    return at == std::string::npos ? 0 : std::stof(json.substr(at + name.size() + 3));
}

// Product 1 of CTLDATA volume A with two characteristics of three measurements, and its study
// 1 of 30 samples; the first characteristic moves up over the last six samples.
void new_work(const Database& db) {
    // The last two columns are the digits and decimals that the tests pass to the template
    // functions again, 2 and 3 for BORE DIA and 2 and 2 for LENGTH. A change here has to be made
    // there too.
    db.write("chars.csv",
             "name,description,nominal,plus,minus,digits,decimals\n"
             "BORE DIA,MM,12.5,0.05,0.05,2,3\n"
             "LENGTH,MM,40,0.2,0.2,2,2\n");
    run_tool({"new-product", db.dir(), "A", "--kind", "CTL", "--product", "BRACKET-22", "--id",
              "B22", "--sample-size", "3", "--chars", db.dir() + "/chars.csv", "--study-label",
              "LOT"});
    run_tool({"new-study", db.dir(), "A", "1", "--kind", "CTL", "--attribute", "LOT-7"});
    std::string csv =
        "sample,date,time,remark,c1 flag,c1 x1,c1 x2,c1 x3,c2 flag,c2 x1,c2 x2,c2 x3\n";
    // Fixed offsets instead of random ones keep the limits the same on every run. Sample 1 takes
    // entries 1 to 3 for BORE DIA: 12.503, 12.5 and 12.506.
    const float wobble[] = {-0.004f, 0.003f, 0.0f, 0.006f, -0.002f, 0.001f, -0.005f};
    for (int k = 1; k <= 30; ++k) {
        // Samples 25 to 30 are raised by 0.02, over three times the largest offset of 0.006, so
        // that the control limit rule fires.
        const float base = 12.5f + (k > 24 ? 0.02f : 0.0f);
        // The sample column stays empty, hence the leading comma. Days below 10 get a zero, so k =
        // 1 gives 03-01-2026, the date the SHORTRUN test looks for.
        std::string row =
            "," + std::string(k < 10 ? "03-0" : "03-") + std::to_string(k) + "-2026,08:00,,T";
        for (int j = 0; j < 3; ++j) row += "," + std::to_string(base + wobble[(k + j) % 7]);
        row += ",T";
        // LENGTH gets no shift, and its offsets reach at most 0.06 around 40, so its chart stays
        // without a message.
        for (int j = 0; j < 3; ++j) row += "," + std::to_string(40 + 10 * wobble[(k * 2 + j) % 7]);
        csv += row + "\n";
    }
    db.write("samples.csv", csv);
    run_tool({"import-csv", db.dir() + "/samples.csv", db.dir() + "/CTLDATA/A/CTL-1.1"});
}

}  // namespace

TEST(TvxdbRoundTrip, MultchrtChartsTheNewStudyWithTheReportedLimitsAndZoneRule) {
    Database db;
    new_work(db);
    const std::string json = run_tool({"chart", db.dir() + "/CTLDATA/A/CTL-1.1", "--json"});
    // The reported range holds 25 of the 30 samples: the first five are left out and all six
    // raised ones are in.
    EXPECT_EQ(json_number(json, "first_sample"), 6);
    EXPECT_EQ(json_number(json, "last_sample"), 30);
    EXPECT_NE(json.find("\"code\":2,\"message\":\"POINT OUTSIDE CONTROL LIMIT\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"samples\":[30]"), std::string::npos) << json;

    // Each wait is a screen seen before its key is taken: the first is the four-chart view, and
    // the third, after 4 and 1, is the zone view of BORE DIA. Key 6 ends the run.
    const multchrt_test::RunResult r = db.run(db.block(1, 2, 3, "H"), {"4", "1", "6"});
    ASSERT_EQ(r.waits.size(), 3u);
    const multchrt_test::Snapshot& four = r.waits[0];
    EXPECT_EQ(four.at(17, 3, 14), "CHAR: BORE DIA");
    // The four-chart view splits the message over two rows of 13 columns, while the zone view
    // below shows it in one piece of 27.
    EXPECT_EQ(four.at(19, 3, 13), "POINT OUTSIDE");
    EXPECT_EQ(four.at(20, 3, 13), "CONTROL LIMIT");
    EXPECT_EQ(four.at(17, 22, 12), "CHAR: LENGTH");
    EXPECT_EQ(four.at(19, 22, 13), std::string(13, ' ')) << "no rule fires for LENGTH";

    // The zone view's axis: LCL at the bottom, the centre line in the middle, UCL at the top.
    const multchrt_test::Snapshot& zoom = r.waits[2];
    EXPECT_EQ(zoom.at(2, 10, 27), "POINT OUTSIDE CONTROL LIMIT");
    const std::string axis = tvx::axis_template(2, 3);
    // Searching from the "x" object on picks the limits of that chart and not an earlier field of
    // the same name.
    const std::size_t x = json.find("\"x\":");
    const struct {
        int row;
        const char* name;
    } labels[] = {{22, "lcl"}, {13, "centre"}, {4, "ucl"}};
    for (const auto& l : labels)
        EXPECT_EQ(zoom.at(l.row, 1, static_cast<int>(axis.size())),
                  tvx::format_template(axis, {double(json_number(json, l.name, x))}))
            << l.name;
}

// The capability view shows the X bar and sigma `tvxdb chart` reports beside Cp and Cpk.
TEST(TvxdbRoundTrip, CapabilityViewShowsTheReportedMeanAndSigma) {
    Database db;
    new_work(db);
    const std::string json = run_tool({"chart", db.dir() + "/CTLDATA/A/CTL-1.1", "--json"});
    const multchrt_test::RunResult r = db.run(db.block(1, 2, 3, "H"), {"3", "6"});
    ASSERT_EQ(r.waits.size(), 2u);
    const multchrt_test::Snapshot& view = r.waits[1];
    const std::string mean_template = tvx::one_more_decimal(tvx::value_template(2, 3));
    for (const int c : {1, 2}) {
        // The inner search finds the characteristic and the outer one its capability object.
        // Without the inner one, both passes would read the values of characteristic 1.
        const std::size_t at =
            json.find("\"capability\":", json.find("\"characteristic\":" + std::to_string(c)));
        const float mean = json_number(json, "mean", at), sigma = json_number(json, "sigma", at);
        const std::string tmpl =
            c == 1 ? mean_template : tvx::one_more_decimal(tvx::value_template(2, 2));
        // This gives column 3 for the first characteristic and column 22 for the second. The 8 in
        // the next check is the length of "X BAR : ".
        const int col = 19 * c - 16;
        EXPECT_EQ(view.at(20, col, 8 + static_cast<int>(tmpl.size())),
                  tvx::format_template("X BAR : " + tmpl, {double(mean)}))
            << c;
        // The sigma template depends on the value itself, so the width to compare is taken from
        // the finished text.
        const std::string sigma_text =
            tvx::format_template("SIGMA : " + tvx::SigmaTemplate(sigma, 8), {double(sigma)});
        EXPECT_EQ(view.at(21, col, static_cast<int>(sigma_text.size())), sigma_text) << c;
        EXPECT_GT(json_number(json, "cp", at), 0) << c;
    }
}

TEST(TvxdbRoundTrip, ShortrunListsAndChartsTheNewProduct) {
    Database db;
    new_work(db);
    db.write("SP.DAT", support::sp_dat("", "C", "C"));
    // Each <Dump> records one screen, so screens 1, 2 and 3 below are the product list, the study
    // list and the chart. A <Dump> added in between would renumber them.
    const support::RunResult r =
        db.run_in(".", "SHORTRUN", "1<Enter><Dump><F6><Dump><F2><F4>1<Enter>3<Enter><Dump>");
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string products = support::screen_of(r.transcript, 1);
    EXPECT_NE(products.find("BRACKET-22"), std::string::npos) << products;
    const std::string studies = support::screen_of(r.transcript, 2);
    EXPECT_NE(support::row_text(studies, 4).find("1    03-01-2026        LOT-7"), std::string::npos)
        << studies;
    const std::string chart = support::screen_of(r.transcript, 3);
    EXPECT_NE(support::row_text(chart, 1).find("Samples   1 to  50    of  50"), std::string::npos)
        << chart;
    // The names are cut to four letters here: BORE DIA appears as BORE and LENGTH as LENG.
    EXPECT_NE(chart.find("BORE LENG"), std::string::npos) << chart;
}
