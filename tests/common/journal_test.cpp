// The rollback journal's text: what it writes reads back, and anything that is not a whole
// journal with names inside its folder is refused, so a damaged or planted one is never applied.
#include <gtest/gtest.h>

#include "tvx/journal.h"

namespace {

// Two files with record lengths 4 and 2, and one saved record for each, whose bytes match that
// length. The file index in a record counts from 0, while the journal text counts from 1.
tvx::Journal sample() {
    tvx::Journal j;
    j.files = {{"W-1-1", 4, 1200}, {"A\\CTL-7.3", 2, 0}};
    j.records = {{0, 3, {0x00, 0x1A, 0xFF, 0x41}}, {1, 1, {0x20, 0x20}}};
    return j;
}

TEST(Journal, LinesReadBack) {
    std::vector<std::string> lines = tvx::journal_lines(sample());
    // The number after END counts the FILE and RECORD lines without the heading: 2 + 2 = 4.
    EXPECT_EQ(lines, (std::vector<std::string>{"TALVEX JOURNAL 1", "FILE 4 1200 W-1-1",
                                               "FILE 2 0 A\\CTL-7.3", "RECORD 1 3 001AFF41",
                                               "RECORD 2 1 2020", "END 4"}));
    std::optional<tvx::Journal> back = tvx::parse_journal(lines);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->files[1].name, "A\\CTL-7.3");
    EXPECT_EQ(back->files[0].old_size, 1200);
    EXPECT_EQ(back->records[0].old_bytes, (tvx::Bytes{0x00, 0x1A, 0xFF, 0x41}));
    EXPECT_EQ(back->records[1].file, 1u);
}

TEST(Journal, AnythingButAWholeJournalIsRefused) {
    const std::vector<std::string> good = tvx::journal_lines(sample());
    auto with = [&](std::size_t line, const std::string& text) {
        std::vector<std::string> lines = good;
        lines[line] = text;
        return lines;
    };
    // A file size of 0 is valid, as in the sample, but a record length of 0 is not. "001AFF" is
    // three bytes where file 1 has records of four.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"cut short", std::vector<std::string>(good.begin(), good.end() - 1)},
        {"wrong count", with(5, "END 3")},
        {"other heading", with(0, "TALVEX JOURNAL 2")},
        {"name above the folder", with(1, "FILE 4 1200 ..\\W-1-1")},
        {"absolute name", with(1, "FILE 4 1200 /etc/passwd")},
        {"drive in the name", with(1, "FILE 4 1200 C:W-1-1")},
        {"record length 0", with(1, "FILE 0 1200 W-1-1")},
        {"negative size", with(1, "FILE 4 -1 W-1-1")},
        {"bytes of the wrong length", with(3, "RECORD 1 3 001AFF")},
        {"bytes not hex", with(3, "RECORD 1 3 001AFFZZ")},
        {"unknown file", with(3, "RECORD 3 3 001AFF41")},
        {"record 0", with(3, "RECORD 1 0 001AFF41")},
        {"unknown line", with(3, "WRITE 1 3 001AFF41")},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tvx::parse_journal(lines));
    }
}

}  // namespace
