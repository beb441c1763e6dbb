// Applying a journal left in a database folder: only one that is an ordinary file of this user,
// naming ordinary files of its folder (or of a volume folder in it), none a link, each at least
// as long as it says, is applied; any other is failure 75 naming it and why, with the journal
// and every file, inside the folder and out, left byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/installation.h"
#include "tvx/journal.h"

namespace {

namespace fs = std::filesystem;

struct Folder : support::Installation {
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk{settings, faults};
    std::string data() const { return (root / "DB").string() + "/"; }
    Folder() {
        write("DB/W-1-1", std::string(8, 'n'));  // grown from 4 bytes by a change
        write("DB/A/CTL-1.1", std::string(6, 'n'));
        write("outside.txt", "the user's own file\n");
    }
    void journal(const std::string& text) const { write("DB/TALVEX.JNL", text); }
};

const std::string outside_text = "the user's own file\n";

TEST(JournalApply, AFittingJournalPutsTheOldBytesBack) {
    Folder f;
    // Old length 4 (records 1 and 2 of 2 bytes), record 1 was "ab"; a record past the old
    // length goes with the cut and is never written.
    f.journal(
        "TALVEX JOURNAL 1\nFILE 2 4 W-1-1\nFILE 2 2 A/CTL-1.1\nRECORD 1 1 6162\n"
        "RECORD 1 9 7878\nEND 4\n");
    EXPECT_TRUE(tvx::roll_back(f.disk, f.data()));
    EXPECT_EQ(f.read("DB/W-1-1"), "abnn");
    EXPECT_EQ(f.read("DB/A/CTL-1.1"), "nn");
    EXPECT_FALSE(f.exists("DB/TALVEX.JNL"));
}

TEST(JournalApply, AnyOtherJournalIsLeftInPlaceAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void(Folder&)> plant;
        const char* why;
    } cases[] = {
        {"a link to a file outside",
         [](Folder& f) {
             fs::create_symlink(f.root / "outside.txt", f.root / "DB/EVIL");
             f.journal("TALVEX JOURNAL 1\nFILE 8 2 EVIL\nRECORD 1 1 6563686F20707721\nEND 2\n");
         },
         "it names EVIL, which is a link"},
        {"a hard link to a file outside",
         [](Folder& f) {
             fs::create_hard_link(f.root / "outside.txt", f.root / "DB/EVIL");
             f.journal("TALVEX JOURNAL 1\nFILE 4 0 EVIL\nEND 1\n");
         },
         "it names EVIL, which has other names (a hard link)"},
        {"a volume folder that is a link",
         [](Folder& f) {
             fs::create_directory(f.root / "elsewhere");
             f.write("elsewhere/CTL-1.1", f.read("outside.txt"));
             fs::create_directory_symlink(f.root / "elsewhere", f.root / "DB/B");
             f.journal("TALVEX JOURNAL 1\nFILE 2 0 B/CTL-1.1\nEND 1\n");
         },
         "it names B/CTL-1.1, and B is not a folder (a link?)"},
        {"a name two folders down",
         [](Folder& f) { f.journal("TALVEX JOURNAL 1\nFILE 2 0 A/B/C\nEND 1\n"); },
         "it names A/B/C, which is not in its folder"},
        {"a file shorter than the journal says",
         [](Folder& f) { f.journal("TALVEX JOURNAL 1\nFILE 2 100 W-1-1\nEND 1\n"); },
         "it says W-1-1 held 100 bytes, and it holds 8"},
        {"a journal that is a link",
         [](Folder& f) {
             f.write("elsewhere.jnl", "TALVEX JOURNAL 1\nFILE 2 0 W-1-1\nEND 1\n");
             fs::create_symlink(f.root / "elsewhere.jnl", f.root / "DB/TALVEX.JNL");
         },
         "TALVEX.JNL: not an ordinary file"},
        {"a journal cut short", [](Folder& f) { f.journal("TALVEX JOURNAL 1\nFILE 2 0 W-1-1\n"); },
         "not a whole journal of this system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        c.plant(f);
        const std::string journal =
            fs::is_symlink(f.root / "DB/TALVEX.JNL") ? "link" : f.read("DB/TALVEX.JNL");
        try {
            tvx::roll_back(f.disk, f.data());
            ADD_FAILURE() << "the journal was applied";
        } catch (const pc::Failure& failure) {
            EXPECT_EQ(failure.number(), 75);
            const std::string what = failure.what();
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
            EXPECT_NE(what.find("left in place, not applied"), std::string::npos) << what;
        }
        EXPECT_EQ(f.read("outside.txt"), outside_text);
        EXPECT_EQ(f.read("DB/W-1-1"), std::string(8, 'n'));
        EXPECT_EQ(f.read("DB/A/CTL-1.1"), std::string(6, 'n'));
        EXPECT_EQ(fs::is_symlink(f.root / "DB/TALVEX.JNL") ? "link" : f.read("DB/TALVEX.JNL"),
                  journal);
    }
}

TEST(JournalApply, AJournalOfAnotherUserIsLeftInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    Folder f;
    f.journal("TALVEX JOURNAL 1\nFILE 2 4 W-1-1\nEND 1\n");
    ASSERT_EQ(::chown((f.root / "DB/TALVEX.JNL").c_str(), 65534, 65534), 0);
    try {
        tvx::roll_back(f.disk, f.data());
        ADD_FAILURE() << "the journal was applied";
    } catch (const pc::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("not a file of this user"), std::string::npos);
    }
    EXPECT_EQ(f.read("DB/W-1-1"), std::string(8, 'n'));
}

}  // namespace
