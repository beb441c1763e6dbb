// Programs of the virtual PC run headless from key scripts: the transcript, program starts,
// the hand-off, and the bad-input exits.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a working directory for the program and a separate runtime directory, so that
// hand-off files left behind by a chained start can be counted without other files in the way.
class MachineTest : public ::testing::Test {
  protected:
    std::string dir = support::make_temp_dir();
    std::string runtime = support::make_temp_dir();
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove_all(runtime);
    }
    support::RunResult run(const std::string& keys, support::Env env = {}) {
        env.emplace_back("XDG_RUNTIME_DIR", runtime);
        return support::run_program("PCPROBE", keys, dir, env);
    }
    std::string file(const std::string& name) { return support::read_file(dir + "/" + name); }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives the last line without its line feed: "a\nb\n" has end 2 and start 1, which yields "b".
// With a single line start is npos, and the unsigned end - start wraps to end + 1, the full
// length.
std::string last_line(const std::string& text) {
    auto end = text.find_last_not_of('\n');
    auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST_F(MachineTest, TranscriptOfTextAndGraphicsScreens) {
    std::string keys = support::read_file(TALVEX_SOURCE_DIR "/tests/platform/probe.keys");
    auto r = run(keys);
    EXPECT_EQ(r.status, 0) << r.err;
    support::expect_golden("platform/probe.golden", r.transcript);
    std::string png = file("screen-0001.png");
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height from the IHDR chunk: 640 x 200.
    auto be32 = [&](std::size_t at) {
        // Each byte must become unsigned before it is widened. 640 is stored as 00 00 02 80, and a
        // signed 0x80 would spread its sign over the higher bytes instead of giving 2 * 256 + 128.
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 200);
}

// Images count on from the highest number beside the transcript and never replace a file.
TEST_F(MachineTest, TranscriptImagesCountOnFromTheHighestThere) {
    // Number 1 is left free on purpose: counting goes on from the highest number, 2, and does not
    // fill the gap.
    support::write_file(dir + "/screen-0002.png", "an earlier run's image");
    auto r = run("g<Dump><Dump>q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.transcript, "--- image screen-0003.png\n")) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, "--- image screen-0004.png\n")) << r.transcript;
    EXPECT_EQ(file("screen-0002.png"), "an earlier run's image");
}

TEST_F(MachineTest, ChainedStartCarriesEveryItemAndTheOpenFile) {
    // The c makes PCPROBE chain to PCNEXT; the keys after it are left in the script for the
    // successor to read.
    auto r =
        run("c"
            "xy<F2>q");
    EXPECT_EQ(r.status, 0) << r.err;
    // The descriptor number is the caller's to choose; the rest is exact.
    std::string received = file("RECEIVED.TXT");
    auto fd_at = received.find("OpenFile=2,");
    ASSERT_NE(fd_at, std::string::npos) << received;
    // 11 is the length of "OpenFile=2,", so the position moves to the first digit of the
    // descriptor, and what stands up to the next comma is replaced by FD.
    fd_at += 11;
    auto fd_end = received.find(',', fd_at);
    ASSERT_NE(fd_end, std::string::npos);
    received.replace(fd_at, fd_end - fd_at, "FD");
    // The trailing blanks, the bytes above ASCII and an item of unknown name must all come
    // through. The backslash and the 0x01 byte appear in escaped form, and the record lines show
    // that the file handed over can be read.
    EXPECT_EQ(received,
              "ProductName=GEAR HOUSING   \n"
              "CharName=\x81\xE9\xCD\xAE\xFF\n"
              "Nominal=5e-10\n"
              "CharNumber=-32768\n"
              "Reserved19=17\n"
              "Reserved27=opaque\\x5Ctext,\"quoted\"\\x01\n"
              "Unknown_Item=kept\n"
              "OpenFile=2,FD,8\n"
              "record 1=RECORD-1\n"
              "record 2=RECORD-2\n"
              "open files 1\n");
    EXPECT_TRUE(contains(r.transcript, "--- start program=PCPROBE fresh\n"));
    EXPECT_TRUE(contains(r.transcript, "--- handover from=PCPROBE to=PCNEXT chained\n"));
    EXPECT_TRUE(contains(r.transcript, "--- start program=PCNEXT chained\n"));
    // The successor read on in the same script.
    auto screens = support::screens_of(r.transcript);
    ASSERT_EQ(screens.size(), 2u);
    // The x fills out its row of 80 columns with 79 blanks, then the y starts the next row.
    EXPECT_TRUE(contains(screens[1], "\nx" + std::string(79, ' ') + "\ny"));
    // F2 arrives as an extended key, a zero byte followed by code 60.
    EXPECT_TRUE(contains(screens[1], "\n0;60 "));
    EXPECT_EQ(last_line(r.transcript), "--- exit program=PCNEXT status=0");
    EXPECT_TRUE(fs::is_empty(runtime)) << "the hand-off file was not deleted";
}

// What a successor outside the platform finds: a private hand-off file and the open
// descriptor of the record file, positioned nowhere in particular but readable.
TEST_F(MachineTest, ChainedStartLeavesAPrivateFileAndAnOpenDescriptor) {
    std::string tools = support::make_temp_dir();
    // This successor is a shell script that knows nothing of the platform: it notes the mode of
    // the hand-off file, picks the descriptor out of the OpenFile line, reads 8 bytes from it, the
    // length of one record, and notes the lock state.
    support::write_file(tools + "/PCKEEP",
                        "#!/bin/sh\n"
                        "stat -c %a \"$TALVEX_HANDOFF\" > mode.txt\n"
                        "fd=$(sed -n 's/^OpenFile=2,\\([0-9]*\\),8$/\\1/p' \"$TALVEX_HANDOFF\")\n"
                        "eval \"head -c 8 <&$fd\" > record.txt\n"
                        "echo \"$TALVEX_LOCKS\" > locks.txt\n");
    // Without execute permission the script could not be started.
    fs::permissions(tools + "/PCKEEP", fs::perms::owner_all);
    // The tools directory comes second in the search path, beside the directory that holds the
    // platform's programs.
    auto r = run("k", {{"TALVEX_PATH", std::string(TALVEX_BIN_DIR) + ":" + tools}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file("mode.txt"), "600\n");
    EXPECT_EQ(file("record.txt"), "RECORD-1");
    EXPECT_EQ(file("locks.txt"), "0\n");
    // Deleting the hand-off file is up to the successor. PCNEXT does it, PCKEEP does not, so one
    // entry remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()), 1);
    fs::remove_all(tools);
}

TEST_F(MachineTest, FreshStartCarriesNothing) {
    auto r = run("fq");
    EXPECT_EQ(r.status, 0) << r.err;
    // No item and no open file reached the successor, in contrast to the chained start.
    EXPECT_EQ(file("RECEIVED.TXT"), "open files 0\n");
    EXPECT_TRUE(contains(r.transcript, "--- handover from=PCPROBE to=PCNEXT fresh\n"));
    EXPECT_TRUE(contains(r.transcript, "--- start program=PCNEXT fresh\n"));
    EXPECT_TRUE(contains(r.transcript, "PCNEXT fresh"));
}

TEST_F(MachineTest, MissingProgramIsFailure53AndCommandsRunThroughTheShell) {
    // The m tries to start a program that is not there, and PCPROBE lives on after the failure to
    // take x, which runs a command line, and q.
    auto r = run("mxq");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.transcript, "start failed: 53"));
    // The command stands in the transcript as it was given, with its inner quotes not escaped.
    EXPECT_TRUE(contains(
        r.transcript, "--- command \"echo \"$PATH\" > path.txt; echo noise; exit 3\" status=3\n"));
    EXPECT_TRUE(contains(r.transcript, "command status 3"));
    // rfind with position 0 tests for a prefix: the directory of the programs must come first in
    // the command's PATH.
    EXPECT_EQ(file("path.txt").rfind(std::string(TALVEX_BIN_DIR) + ":", 0), 0u) << file("path.txt");
}

// Injected failures of a program start and of a command line: nothing is started or run.
TEST_F(MachineTest, InjectedStartAndCommandFailuresStartNothing) {
    auto start = run("fq", {{"TALVEX_FAULTS", "exec=57@1"}});
    EXPECT_EQ(start.status, 1) << start.err;
    EXPECT_TRUE(contains(start.err, "error 57")) << start.err;
    // The fault strikes before the hand-over is noted, so the transcript does not claim a start
    // that never happened.
    EXPECT_FALSE(contains(start.transcript, "--- handover"));
    EXPECT_FALSE(contains(start.transcript, "program=PCNEXT"));

    auto command = run("xq", {{"TALVEX_FAULTS", "command=61"}});
    EXPECT_EQ(command.status, 1) << command.err;
    EXPECT_TRUE(contains(command.err, "error 61")) << command.err;
    EXPECT_FALSE(contains(command.transcript, "--- command"));
    // The command would have created path.txt, so its absence shows that the shell did not run it.
    EXPECT_FALSE(fs::exists(dir + "/path.txt"));
}

// Without TALVEX_SCREEN the transcript is standard output, images go to the current
// directory, and a command's output stays out of the transcript.
TEST_F(MachineTest, TranscriptOnStandardOutput) {
    auto r = run("gxq", {{"TALVEX_SCREEN", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.transcript.rfind("--- start program=PCPROBE fresh\n", 0), 0u) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, "--- image screen-0001.png\n"));
    EXPECT_TRUE(fs::exists(dir + "/screen-0001.png"));
    // The noted command line itself contains "echo noise", so the search is for the word on a line
    // of its own, which only the command's output would give.
    EXPECT_FALSE(contains(r.transcript, "\nnoise\n"));
    EXPECT_TRUE(contains(r.err, "noise"));
}

TEST_F(MachineTest, CapsLockSwapsTypedCaseAndSurvivesTheStart) {
    // The first a arrives as typed, and L switches Caps Lock on. From there aB arrives as Ab and C
    // as c, which chains to PCNEXT; there aB arrives as Ab again and Q as q, so the lock state was
    // carried over.
    auto r =
        run("aL"
            "aB"
            "C"
            "aBQ");  // with Caps Lock on, "C" and "Q" arrive as c and q
    EXPECT_EQ(r.status, 0) << r.err;
    auto screens = support::screens_of(r.transcript);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(contains(screens[0], "\na   ")) << screens[0];
    EXPECT_TRUE(contains(screens[0], "\nA   "));
    EXPECT_TRUE(contains(screens[0], "\nb   "));
    EXPECT_TRUE(contains(screens[1], "\nA   "));
    EXPECT_TRUE(contains(screens[1], "\nb   "));
}

// A script is UTF-8: a character above ASCII types its code page 437 byte.
TEST_F(MachineTest, TypedCharactersArriveInCodePage437) {
    // The two characters are written as their UTF-8 bytes, and the transcript must show them in
    // UTF-8 again after their passage through code page 437.
    auto r = run("\xc3\xa9\xe2\x96\x92q");  // é, ▒
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.transcript, "\n\xc3\xa9   ")) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, "\n\xe2\x96\x92   "));
}

TEST_F(MachineTest, KeysExhaustedDumpsAndExitsWith3) {
    // No q ends this script, so the program asks for a key when none is left. The screen is dumped
    // first, then the reason and the exit line follow.
    auto r = run("ab");
    EXPECT_EQ(r.status, 3);
    auto screens = support::screens_of(r.transcript);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(
        contains(r.transcript, "--- end\n--- keys exhausted\n--- exit program=PCPROBE status=3\n"));
}

TEST_F(MachineTest, FatalFailureDumpsAndExitsWith1) {
    auto r = run("F");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "error 57"));
    // The dump ends directly before the exit line, with no "keys exhausted" between them, which
    // tells this exit from the one with status 3.
    EXPECT_TRUE(contains(r.transcript, "--- end\n--- exit program=PCPROBE status=1\n"));
}

TEST_F(MachineTest, BadKeyNameNamesTokenAndPosition) {
    // Positions count bytes from 1, line feeds included: in "ab\n<Fo>q" the bracket is byte 4, and
    // <Enter> takes 7 bytes, so the next name starts at 8. C1 81 is refused as an overlong form of
    // A, while E2 82 AC is valid UTF-8, the euro sign, but has no code page 437 byte.
    const std::pair<std::string, const char*> cases[] = {
        {"ab\n<Fo>q", "\"<Fo>\" at byte 4"},
        {std::string("a\0q", 3), "a NUL byte"},
        {"<Enter><NoSuchKeyName>", "\"<NoSuchKeyName>\" at byte 8"},
        {"a<F1", "\"<F1\" at byte 2"},
        {"ab\xff", "not UTF-8 at byte 3"},
        {"a\xf8\x80\x80q", "not UTF-8 at byte 2"},
        {"a\xc1\x81q", "not UTF-8 at byte 2"},
        {"a\xe2\x82\xac"
         "b",
         "code page 437 form at byte 2"},
    };
    for (const auto& [keys, message] : cases) {
        auto r = run(keys);
        EXPECT_EQ(r.status, 2) << keys;
        EXPECT_TRUE(contains(r.err, message)) << r.err;
        // Unlike a bad setting, a bad key script still leaves the exit line in the transcript.
        EXPECT_TRUE(contains(r.transcript, "--- exit program=PCPROBE status=2\n"));
    }
}

TEST_F(MachineTest, BadSettingOrHandOffExitsWith2WritingNothing) {
    // Creating the file and removing it again gives a name of the accepted form with nothing
    // behind it, so the run fails at reading and not at the name.
    const std::string missing = support::handoff_file("");
    std::filesystem::remove(missing);
    const std::string bad[] = {support::handoff_file("Name=ok\nno equals sign\n"),
                               support::handoff_file("OpenFile=2,9,100\n"),
                               support::handoff_file("OpenFile=2,0,100\n")};
    const std::pair<support::Env, const char*> cases[] = {
        {{{"TALVEX_CLOCK", "31-12-2026 10:00:00"}}, "TALVEX_CLOCK"},
        {{{"TALVEX_DISPLAY", "wallpaper"}}, "TALVEX_DISPLAY"},
        {{{"TALVEX_FAULTS", "write=61@x"}}, "TALVEX_FAULTS"},
        {{{"TALVEX_HANDOFF", missing}}, "cannot read the hand-off file"},
        {{{"TALVEX_HANDOFF", bad[0]}}, "line 2"},
        {{{"TALVEX_HANDOFF", bad[1]}}, "descriptor 9 of file 2 is not open"},
        // Descriptor 0 is open (the key script) but is no record file.
        {{{"TALVEX_HANDOFF", bad[2]}}, "descriptor 0 of file 2 is not an open"},
    };
    for (const auto& [env, message] : cases) {
        auto r = run("q", env);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_TRUE(contains(r.err, message)) << r.err;
        // An empty transcript shows that these checks come before even the start line is written.
        EXPECT_EQ(r.transcript, "");
    }
}

// A TALVEX_HANDOFF that does not name one of the platform's own hand-off files, or names one
// that is not an ordinary file of bounded size, is refused at once: nothing is read to the end,
// nothing waits, nothing is deleted.
TEST_F(MachineTest, HostileHandOffFilesAreRefusedAndKept) {
    // The content would pass as hand-off text, so the refusal must rest on the file's name.
    support::write_file(dir + "/settings.env", "Name=Value\nOther=1\n");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // The FIFO and the link below take over names made by handoff_file, so they get past the name
    // check and reach the checks on the file itself.
    const std::string own_fifo = support::handoff_file("");
    std::filesystem::remove(own_fifo);
    ASSERT_EQ(::mkfifo(own_fifo.c_str(), 0600), 0);
    const std::string own_link = support::handoff_file("");
    std::filesystem::remove(own_link);
    std::filesystem::create_symlink(dir + "/settings.env", own_link);
    // 1 << 20 is 1048576 bytes, more than the reader accepts.
    const std::string huge = support::handoff_file(std::string(1 << 20, 'x'));
    const std::pair<std::string, const char*> cases[] = {
        {dir + "/settings.env", "not a hand-off file of a chained start"},
        {"/dev/zero", "not a hand-off file of a chained start"},
        {dir + "/fifo", "not a hand-off file of a chained start"},
        {own_fifo, "not an ordinary file"},
        {own_link, "cannot read the hand-off file"},
        {huge, "larger than a hand-off block can be"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        auto r = run("q", {{"TALVEX_HANDOFF", path}});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.err, message)) << r.err;
        EXPECT_TRUE(contains(r.err, "nothing was deleted")) << r.err;
        // symlink_status does not follow a link, so for own_link this checks that the link itself
        // is still there.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    // The file the link points to must be untouched as well.
    EXPECT_EQ(support::read_file(dir + "/settings.env"), "Name=Value\nOther=1\n");
}

}  // namespace
