// `tvxdb chart` on a study worked out by hand: the samples beyond their limits anywhere in the
// window, beside a zone test that looks at the newest points only, and the capability view's
// figures with Cp and Cpk where the tolerances allow them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "support/run_program.h"
#include "tool.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

namespace {

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The number after `"name":` from `from` on; NaN for null.
double json_number(const std::string& json, const std::string& name, std::size_t from = 0) {
    const std::size_t at = json.find("\"" + name + "\":", from);
    EXPECT_NE(at, std::string::npos) << name << " in " << json;
    if (at == std::string::npos) return 0;
    const std::string rest = json.substr(at + name.size() + 3);
    return rest.rfind("null", 0) == 0 ? NAN : std::stod(rest);
}

// Product 1 of CTL volume A, sample size 2, three characteristics measured alike: BORE with
// both tolerances (49.8 to 50.2), LOWER with the lower one only (49.8), PLAIN with none.
// Study 1 has 20 samples: odd ones (49.99, 50.01), even ones (50.02, 50.04), except sample 5
// (49.95, 50.05), whose range is wide, and sample 12 (50.11, 50.13), whose mean is high.
fs::path hand_study() {
    const fs::path dir = support::make_temp_dir();
    write(dir / "chars.csv",
          "name,description,nominal,plus,minus,digits,decimals\n"
          "BORE,MM,50,0.2,0.2,2,3\n"
          "LOWER,MM,,,49.8,2,3\n"
          "PLAIN,MM,,,,2,3\n");
    EXPECT_EQ(run_tvxdb({"new-product", dir.string(), "A", "--kind", "CTL", "--product", "PIN",
                         "--sample-size", "2", "--chars", (dir / "chars.csv").string()})
                  .status,
              0);
    EXPECT_EQ(run_tvxdb({"new-study", dir.string(), "A", "1", "--kind", "CTL"}).status, 0);
    std::string csv = "sample,date,time,remark";
    for (int c = 1; c <= 3; ++c)
        for (const char* f : {" flag", " x1", " x2"}) csv += ",c" + std::to_string(c) + f;
    csv += "\n";
    for (int k = 1; k <= 20; ++k) {
        const char* pair = k == 12  ? "50.11,50.13"
                           : k == 5 ? "49.95,50.05"
                           : k % 2  ? "49.99,50.01"
                                    : "50.02,50.04";
        csv += ",01-05-2026,08:00,";
        for (int c = 1; c <= 3; ++c) csv += std::string(",T,") + pair;
        csv += "\n";
    }
    write(dir / "samples.csv", csv);
    const auto r = run_tvxdb(
        {"import-csv", (dir / "samples.csv").string(), (dir / "CTLDATA/A/CTL-1.1").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir / "CTLDATA/A/CTL-1.1";
}

}  // namespace

// By hand: X double bar = (10 x 50.00 + 9 x 50.03 + 50.12) / 20 = 50.0195; R bar = (19 x 0.02 +
// 0.10) / 20 = 0.024; UCL = 50.0195 + 1.88 x 0.024 = 50.06462, LCL = 49.97438; UCL of R =
// 3.27 x 0.024 = 0.07848. The newest points alternate about the centre: no rule fires, yet
// sample 12 (50.12) stands above the UCL and sample 5's range (0.10) above its UCL.
// Capability over the 40 measurements: mean 50.0195, squared deviations 0.03859, sigma =
// sqrt(0.03859 / 39) = 0.0314561; Cp = 0.4 / (6 sigma) = 2.11935; Cpk = min(0.1805, 0.2195) /
// (3 sigma) = 1.91272; from the lower tolerance alone Cpk = 0.2195 / (3 sigma) = 2.32598.
TEST(TvxdbChart, EarlySamplesBeyondTheLimitsAndTheCapabilityFigures) {
    const fs::path study = hand_study();
    const auto json = run_tvxdb({"chart", study.string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string& j = json.out;
    const std::size_t c1 = j.find("\"characteristic\":1"), c2 = j.find("\"characteristic\":2"),
                      c3 = j.find("\"characteristic\":3");
    ASSERT_TRUE(c1 < c2 && c2 < c3) << j;
    const std::string bore = j.substr(c1, c2 - c1);
    EXPECT_NEAR(json_number(bore, "centre", bore.find("\"x\":")), 50.0195, 2e-5);
    EXPECT_NEAR(json_number(bore, "ucl", bore.find("\"x\":")), 50.06462, 2e-5);
    EXPECT_NEAR(json_number(bore, "lcl", bore.find("\"x\":")), 49.97438, 2e-5);
    EXPECT_NEAR(json_number(bore, "ucl", bore.find("\"r\":")), 0.07848, 1e-5);
    EXPECT_NE(bore.find("\"zone\":null"), std::string::npos) << bore;

    const std::size_t beyond = bore.find("\"beyond\":[");
    ASSERT_NE(beyond, std::string::npos) << bore;
    const std::string list = bore.substr(beyond, bore.find(']', beyond) - beyond);
    EXPECT_EQ(list.find("{\"sample\":5,\"chart\":\"r\","), 10u) << list;
    EXPECT_NEAR(json_number(list, "value"), 0.10, 1e-5);
    EXPECT_NEAR(json_number(list, "limit_value"), 0.07848, 1e-5);
    const std::size_t second = list.find("{\"sample\":12,\"chart\":\"x\",");
    ASSERT_NE(second, std::string::npos) << list;
    EXPECT_NEAR(json_number(list, "value", second), 50.12, 2e-5);
    EXPECT_NE(list.find("\"limit\":\"ucl\",", second), std::string::npos);
    EXPECT_NEAR(json_number(list, "limit_value", second), 50.06462, 2e-5);
    EXPECT_EQ(list.find("\"sample\":", second + 2), std::string::npos) << "two points only";

    const std::size_t cap = bore.find("\"capability\":");
    EXPECT_NEAR(json_number(bore, "mean", cap), 50.0195, 2e-5);
    EXPECT_NEAR(json_number(bore, "sigma", cap), 0.0314561, 2e-6);
    EXPECT_NEAR(json_number(bore, "ls", cap), 49.8, 1e-5);
    EXPECT_NEAR(json_number(bore, "us", cap), 50.2, 1e-5);
    EXPECT_NEAR(json_number(bore, "cp", cap), 2.11935, 2e-4);
    EXPECT_NEAR(json_number(bore, "cpk", cap), 1.91272, 2e-4);
    const std::string lower = j.substr(c2, c3 - c2);
    const std::size_t cap2 = lower.find("\"capability\":");
    EXPECT_TRUE(std::isnan(json_number(lower, "us", cap2)));
    EXPECT_TRUE(std::isnan(json_number(lower, "cp", cap2)));
    EXPECT_NEAR(json_number(lower, "cpk", cap2), 2.32598, 2e-4);
    const std::string plain = j.substr(c3);
    const std::size_t cap3 = plain.find("\"capability\":");
    EXPECT_NEAR(json_number(plain, "sigma", cap3), 0.0314561, 2e-6);
    EXPECT_TRUE(std::isnan(json_number(plain, "cp", cap3)));
    EXPECT_TRUE(std::isnan(json_number(plain, "cpk", cap3)));

    // The plain report says the same.
    const auto text = run_tvxdb({"chart", study.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string& t = text.out;
    const std::string first = t.substr(0, t.find("characteristic 2"));
    EXPECT_NE(
        first.find("  zone tests: no rule fires\n  beyond the limits:\n    sample 5  R 0.0999"),
        std::string::npos)
        << t;
    EXPECT_NE(first.find(" above UCL 0.0784"), std::string::npos) << t;
    EXPECT_NE(first.find("    sample 12  X-bar 50.12"), std::string::npos) << t;
    EXPECT_NE(first.find(" above UCL 50.064"), std::string::npos) << t;
    EXPECT_NE(first.find("  capability: X bar 50.019"), std::string::npos) << t;
    EXPECT_NE(first.find("  LS 49.8  US 50.2  Cp 2.119"), std::string::npos) << t;
    EXPECT_NE(first.find("  Cpk 1.912"), std::string::npos) << t;
    EXPECT_NE(t.find("  LS 49.8  Cpk 2.32"), std::string::npos) << t;
    EXPECT_NE(t.find("(no tolerances: no Cp or Cpk)"), std::string::npos) << t;
}

// A window without a point beyond its limits says so; a study whose newest point is beyond
// lists it beside the rule it raises.
TEST(TvxdbChart, NoPointBeyondAndTheNewestPointBeyond) {
    const fs::path demo = tvxdb_test::demo_dir();
    const auto quiet = run_tvxdb({"chart", (demo / "CTLDATA/A/CTL-3.11").string()});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    const std::string first = quiet.out.substr(0, quiet.out.find("characteristic 2"));
    EXPECT_NE(first.find("  beyond the limits: no sample\n"), std::string::npos) << quiet.out;
    const auto json = run_tvxdb({"chart", (demo / "CTLDATA/A/CTL-3.2").string(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"zone\":{\"code\":2,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"beyond\":[{\"sample\":20,\"chart\":\"x\""), std::string::npos)
        << json.out;
}
