// A hand-off item that is not of its type makes the hand-off file a bad one for every program of
// the suite and every stand-in: the program ends with status 2 before it starts, says which item
// it is, and leaves the file where it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/programs.h"
#include "support/run_program.h"
#include "tvx/handoff.h"

namespace {

const char* const programs[] = {"SHORTRUN", "MULTCHRT", "GAUGEIMP", "PLOTPRN", "LIFEMENU",
                                "LIFEPLOT", "LIFEXCHG", "HUB-MAIN", "KX-MAN",  "KX-ENT",
                                "KX-OPER",  "CTL-MAN",  "MVG-MAN",  "WEIBULL", "PP"};

support::RunResult run_handed(const std::string& program, const std::string& name,
                              const std::string& value, std::string& file) {
    pc::HandOff h = tvx::write_handoff_block({});
    h.set(name, value);
    file = support::handoff_file(pc::write_handoff_text(h));
    return support::run_program(program, "", support::make_temp_dir(), {{"TALVEX_HANDOFF", file}});
}

TEST(HandOffTypes, AnItemNotOfItsTypeIsABadHandOffFileForEveryProgram) {
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        if (!std::filesystem::exists(std::string(TALVEX_BIN_DIR) + "/" + program)) continue;
        std::string file;
        const support::RunResult r = run_handed(program, "CharCount", "six", file);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("CharCount=\"six\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was deleted"), std::string::npos) << r.err;
        EXPECT_EQ(r.transcript.find("--- start"), std::string::npos) << "nothing started";
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST(HandOffTypes, EveryKindOfItemIsChecked) {
    const std::pair<const char*, const char*> cases[] = {
        {"SampleSize", "5.5"}, {"ItemNumber", "40000"},   {"Nominal", "ten"},
        {"PlusTolerance", ""}, {"StoredValues", "1,2,3"}, {"StoredValues", "1,2,3,4,5,6,x"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        std::string file;
        const support::RunResult r = run_handed("MULTCHRT", name, value, file);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(std::string(name) + "=\"" + value + "\""), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    // Texts are texts whatever they hold, and names the block does not know are carried.
    pc::HandOff h = tvx::write_handoff_block({});
    h.set("Reserved19", "1,2");
    h.set("SomethingElse", "x");
    EXPECT_NO_THROW(tvx::check_handoff_block(h));
}

}  // namespace
