// New work plotted: a part and a study made with tvxdb and filled by import-csv are plotted by
// LIFEPLOT, and the line it draws is the line of the slope and characteristic life that
// `tvxdb weibull` reports, for that study and for a demo study with suspensions.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cli.h"
#include "fixture.h"
#include "sheet.h"
#include "tvx/weibull_estimation.h"

namespace {

int run_tool(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::vector<std::string> argv{"tvxdb"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream o, e;
    const int status = tvxdb::run_command(argv, o, e);
    EXPECT_EQ(status, 0) << e.str();
    if (out != nullptr) *out = o.str();
    return status;
}

double json_field(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    return at == std::string::npos ? 0 : std::stod(json.substr(at + name.size() + 3));
}

// Columns of the line from slope and characteristic life that have no lit pixel within one
// pixel of it inside the frame of the graph.
int columns_missed(const lifeplot_test::Image& image, const lifeplot::Sheet& sheet, float slope,
                   float life) {
    float a = 0, b = 0;
    EXPECT_TRUE(tvx::theoretical_line(slope, life, 0, a, b));
    const lifeplot::LineEnds e = lifeplot::line_ends(sheet, a, b);
    const double x1 = sheet.x_exact(e.x1), y1 = sheet.y_exact(e.y1);
    const double x2 = sheet.x_exact(e.x2), y2 = sheet.y_exact(e.y2);
    int missed = 0, checked = 0;
    for (int x = sheet.xL + 1; x < sheet.xR; ++x) {
        if (x < std::min(x1, x2) || x > std::max(x1, x2)) continue;
        const int y = lifeplot::nearest(y1 + (y2 - y1) * (x - x1) / (x2 - x1));
        if (y <= sheet.yT || y >= sheet.yB) continue;
        ++checked;
        if (!image.lit(x, y) && !image.lit(x, y - 1) && !image.lit(x, y + 1)) ++missed;
    }
    EXPECT_GT(checked, 100) << "the line crosses the frame";
    return missed;
}

struct Plotted {
    std::string screen;
    lifeplot_test::Image image;
};

Plotted plot(const lifeplot_test::Install& install, const std::string& keys) {
    const support::RunResult r = install.run(keys);
    EXPECT_EQ(r.status, 3) << r.err;
    Plotted p;
    p.screen = support::screen_of(r.transcript, -1);
    p.image = lifeplot_test::read_png(install.dir + "/" + support::image_of(p.screen));
    return p;
}

void expect_same_line(const Plotted& p, const std::string& json, int start_exponent) {
    const lifeplot::Sheet sheet = lifeplot::make_sheet(8, 8, start_exponent, 2);
    const float slope = static_cast<float>(json_field(json, "slope"));
    const float life = static_cast<float>(json_field(json, "characteristic_life"));
    EXPECT_EQ(columns_missed(p.image, sheet, slope, life), 0);
    // The check tells lines apart: a slope a tenth steeper misses the drawn line.
    EXPECT_GT(columns_missed(p.image, sheet, slope * 1.1f, life), 20);
}

}  // namespace

TEST(TvxdbRoundTrip, NewPartAndStudyFilledByImportArePlottedWithTheReportedLine) {
    lifeplot_test::Install install("C");
    const std::string library = install.dir + "/LIBRARY.W";
    run_tool({"new-weibull-part", library, "--part", "SEAL-7", "--char", "LEAK"});
    run_tool({"new-weibull-study", library, "1", "--date", "03-14-2026"});
    install.write("ages.csv", "value,state\n120,F\n250,F\n90,C\n400,F\n610,F\n");
    run_tool({"import-csv", install.dir + "/ages.csv", install.dir + "/W-1-1"});
    std::string json;
    run_tool({"weibull", install.dir + "/W-1-1", "--json"}, &json);
    EXPECT_EQ(json_field(json, "failures"), 4);

    const Plotted p = plot(install,
                           "1<Enter>km<Enter>0<Enter>10<Enter>2<Enter>n<Enter><F1>"
                           "1<Enter>1<Enter>1<Enter>1<Enter><Dump>");
    EXPECT_NE(support::row_text(p.screen, 1).find("P/N SEAL-7           STUDY  1"),
              std::string::npos)
        << p.screen;
    expect_same_line(p, json, 1);
}

TEST(TvxdbRoundTrip, ADemoStudyWithSuspensionsIsPlottedWithTheReportedLine) {
    lifeplot_test::Install install("C");
    std::ostringstream o, e;
    ASSERT_EQ(tvxdb::run_command({"tvxdb", "demo", install.dir, "--force"}, o, e), 0) << e.str();
    install.write_cnf("C", "WDATA\\");
    std::string json;
    run_tool({"weibull", install.dir + "/WDATA/W-1-2", "--json"}, &json);
    EXPECT_GT(json_field(json, "suspensions"), 0);
    const Plotted p = plot(install,
                           "1<Enter>h<Enter>0<Enter>100<Enter>2<Enter>n<Enter><F1>"
                           "1<Enter>1<Enter>1<Enter>2<Enter><Dump>");
    expect_same_line(p, json, 2);
}
