// Whole screens of the frame and bar entry, run headless from a key script.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

TEST(FrameScreens, FrameTypesAndBarEntryFromAKeyScript) {
    const std::string dir = support::make_temp_dir();
    const std::string keys =
        support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/common/frame_demo.keys");
    support::RunResult r = support::run_program("FRAMEDEMO", keys, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    support::expect_golden("common/frame_demo.golden", r.transcript);
}

}  // namespace
