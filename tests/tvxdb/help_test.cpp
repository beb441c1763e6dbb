// tvxdb --help gives the overview of every command; tvxdb COMMAND --help (-h, tvxdb help
// COMMAND) gives only that command's usage and examples.
#include <gtest/gtest.h>

#include "tool.h"

namespace {

using tvxdb_test::run_tvxdb;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Usage and example are matched as literal text, so rewording either in the tool means changing
// this table too. Some usages are only the start of the real line: new-study's example uses
// --attribute, which its usage here leaves out, so the checks look for a prefix or a part and
// never for a whole line.
TEST(TvxdbHelp, ACommandsHelpIsItsUsageAndExamples) {
    struct Case {
        std::string command, usage, example;
    };
    const Case cases[] = {
        {"demo", "tvxdb demo DIR [--force]", "tvxdb demo ~/talvex-demo"},
        {"show", "tvxdb show [--json] FILE", "tvxdb show WDATA/LIBRARY.W"},
        {"export-csv", "tvxdb export-csv STUDY [CSV] [--force]",
         "tvxdb export-csv WDATA/W-1-1 seals.csv"},
        {"import-csv", "tvxdb import-csv CSV STUDY [--append]",
         "tvxdb import-csv seals.csv WDATA/W-1-1 --append"},
        {"new-weibull-part", "tvxdb new-weibull-part LIBRARY.W --part TEXT --char TEXT",
         "tvxdb new-weibull-part WDATA/LIBRARY.W --part SEAL-7 --char LEAK"},
        {"new-weibull-study", "tvxdb new-weibull-study LIBRARY.W PART [--date MM-DD-YYYY]",
         "tvxdb new-weibull-study WDATA/LIBRARY.W 3 --date 03-14-2026"},
        {"new-product", "tvxdb new-product DB-FOLDER VOLUME --kind CTL|MVG --product TEXT",
         "tvxdb new-product demo A --kind CTL"},
        {"new-study", "tvxdb new-study DB-FOLDER VOLUME ITEM --kind CTL|MVG",
         "tvxdb new-study demo A 4 --kind CTL --attribute LOT-7"},
        {"weibull", "tvxdb weibull STUDY [--minimum-life M] [--json]",
         "tvxdb weibull WDATA/W-1-1 --json"},
        {"chart", "tvxdb chart STUDY [--json]", "tvxdb chart CTLDATA/A/CTL-3.4"},
    };
    const auto overview = run_tvxdb({"--help"});
    ASSERT_EQ(overview.status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(contains(overview.out, "  " + c.usage)) << "the overview lists it";
        const auto help = run_tvxdb({c.command, "--help"});
        EXPECT_EQ(help.status, 0) << help.err;
        // rfind with position 0 can match only at the very start, so this means "begins with the
        // usage"; a usage found further down gives npos and fails.
        EXPECT_EQ(help.out.rfind(c.usage, 0), 0u) << help.out;
        EXPECT_TRUE(contains(help.out, "  " + c.example)) << help.out;
        EXPECT_TRUE(contains(help.out, "tvxdb --help")) << "it says where the rest is";
        // A command's help must not contain another command's usage, which would happen if the
        // tool fell back to printing the overview.
        for (const Case& other : cases) {
            if (other.command != c.command) {
                EXPECT_FALSE(contains(help.out, other.usage)) << help.out;
            }
        }
        EXPECT_EQ(run_tvxdb({c.command, "-h"}).out, help.out);
        EXPECT_EQ(run_tvxdb({"help", c.command}).out, help.out);
        // SOME-FILE and --json are passed to every command, whether or not its usage lists them,
        // so --help has to be noticed before the other arguments are checked.
        EXPECT_EQ(run_tvxdb({c.command, "SOME-FILE", "--json", "--help"}).out, help.out)
            << "--help wins over the command's own arguments";
    }
    EXPECT_EQ(run_tvxdb({"help"}).out, overview.out);
    EXPECT_EQ(run_tvxdb({"-h"}).out, overview.out);
}

TEST(TvxdbHelp, TheHelpOfAnUnknownCommandIsABadArgument) {
    // "new" is the beginning of several real commands, such as new-product, so it checks that a
    // shortened name is not accepted as a command.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"frobnicate", "--help"}, {"help", "frobnicate"}, {"new", "--help"}}) {
        const auto r = run_tvxdb(args);
        // Status 2 marks a bad argument, where a file that cannot be shown gives 1. The message
        // belongs on the error stream, leaving the output empty for a caller that pipes it.
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(contains(r.err, "unknown command")) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
