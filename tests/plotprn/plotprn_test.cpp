// PLOTPRN: runs the plot printer command, deletes the plot file and starts KX-MAN, whatever
// the printer did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "suite_fixture.h"

namespace {

// Each test appends the exit status it expects, "0" or "1".
const std::string command_line = "--- command \"PP PLOT.PLT PLOT.PP\" status=";

// A plot printer that records its arguments and fails without touching the plot file.
void failing_printer(const fixture::Install& install) {
    std::string path = (install.fakes / "PP").string();
    // The arguments land in the directory the command runs in, which the tests read back as
    // work/pp-args.txt; that file is also the proof that the printer ran at all.
    support::write_file(path, "#!/bin/sh\necho \"$@\" > pp-args.txt\nexit 1\n");
    // Without the execute bit the script could not be started as a command.
    chmod(path.c_str(), 0755);
}

TEST(Plotprn, PrintsThePlotDeletesItAndStartsKxMan) {
    fixture::Install install;
    install.fake_program("KX-MAN");
    const char bytes[] = "IN;SP1;\r\nPD10,20;\x1b\x00\xff end";
    // The length is given because a plain C string would end at the NUL; the minus 1 drops the
    // closing terminator. The count is 9 + 8 + 3 + 4 = 24, the figure PLOT.PP must report below.
    const std::string plot(bytes, sizeof bytes - 1);  // 24 bytes, a NUL among them
    install.write("work/PLOT.PLT", plot);
    support::RunResult result = install.run("PLOTPRN", "");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.transcript.find(command_line + "0"), std::string::npos) << result.transcript;
    EXPECT_FALSE(install.exists("work/PLOT.PLT"));
    EXPECT_EQ(install.read("work/started.txt"), "KX-MAN\n");
    // The stand-in printer sent the file as one raw job and recorded it.
    EXPECT_EQ(install.read("work/printer/job-0001.prn"), plot);
    EXPECT_EQ(install.read("work/PLOT.PP"), "PRINTED PLOT.PLT, 24 BYTES\r\nPRINTER JOB 1\r\n");
}

TEST(Plotprn, WithoutAPlotFileKxManStillStarts) {
    fixture::Install install;
    install.fake_program("KX-MAN");
    support::RunResult result = install.run("PLOTPRN", "");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(install.read("work/started.txt"), "KX-MAN\n");
    EXPECT_FALSE(install.exists("work/printer/job-0001.prn"));
    // rfind with start 0 matches at the very beginning or not at all, so this is a prefix test and
    // the rest of the message stays free.
    EXPECT_EQ(install.read("work/PLOT.PP").rfind("NOTHING PRINTED: PLOT.PLT NOT READ", 0), 0u);
}

TEST(Plotprn, AFailingPrinterChangesNothing) {
    fixture::Install install;
    install.fake_program("KX-MAN");
    failing_printer(install);
    // A real plot file is needed here, since the fake printer leaves it in place and its absence
    // afterwards shows that PLOTPRN deleted it.
    install.write("work/PLOT.PLT", "PD;");
    support::RunResult result = install.run("PLOTPRN", "");
    EXPECT_EQ(install.read("work/pp-args.txt"), "PLOT.PLT PLOT.PP\n");
    EXPECT_NE(result.transcript.find(command_line + "1"), std::string::npos) << result.transcript;
    EXPECT_FALSE(install.exists("work/PLOT.PLT"));
    EXPECT_EQ(install.read("work/started.txt"), "KX-MAN\n");
}

TEST(Plotprn, FailuresOfTheCommandOrTheDeleteStillStartKxMan) {
    // What each fault leaves behind. Without an interpreter the printer never runs, yet the plot
    // is still deleted; with a failing delete the printer has run and the plot stays. KX-MAN
    // starts in both.
    struct Case {
        std::string faults;
        bool printer_ran, plot_left;
    };
    const Case cases[] = {
        {"command=25", false, false},  // the command interpreter could not be run
        {"delete=70", true, true},     // the plot file could not be deleted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        fixture::Install install;
        install.fake_program("KX-MAN");
        failing_printer(install);
        install.write("work/PLOT.PLT", "PD;");
        support::RunResult result = install.run("PLOTPRN", "", {{"TALVEX_FAULTS", c.faults}});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(install.exists("work/pp-args.txt"), c.printer_ran);
        EXPECT_EQ(install.exists("work/PLOT.PLT"), c.plot_left);
        EXPECT_EQ(install.read("work/started.txt"), "KX-MAN\n");
    }
}

TEST(Plotprn, KxManMissingShowsAShortMessageAndEnds) {
    fixture::Install install;
    failing_printer(install);
    install.write("work/PLOT.PLT", "PD;");
    // The search path holds just the fakes directory, where this test has put PP but no KX-MAN, so
    // the start must fail. The "x" is the key that answers the message.
    support::RunResult result =
        install.run("PLOTPRN", "x", {{"TALVEX_PATH", install.fakes.string()}});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_FALSE(install.exists("work/PLOT.PLT"));
    std::string s = support::screen_of(result.transcript, -1);
    EXPECT_EQ(support::cells(s, 12, 20, 39),
              support::wide("UNABLE TO START KX-MAN.  PRESS ANY KEY."));
}

}  // namespace
