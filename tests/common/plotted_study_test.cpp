#include "tvx/weibull_estimation.h"

#include <gtest/gtest.h>

#include <map>

namespace tvx {
namespace {

using tvx::Bytes;

// Study records by number; records not set read as zero bytes, as past the end of a file.
struct Records {
    std::map<long, Bytes> by_number;
    // Record numbers in the order they were asked for, including those that by_number does not
    // hold.
    std::vector<long> asked;
    Bytes operator()(long n) {
        asked.push_back(n);
        auto it = by_number.find(n);
        return it == by_number.end() ? Bytes(240, 0) : it->second;
    }
};

// The stored count and the number of values are separate, so a test can make them disagree.
Records current_study(int stored_n, int values) {
    Records r;
    Bytes rec2(240, ' ');
    tvx::put_i16(rec2, 38, static_cast<std::int16_t>(stored_n));
    r.by_number[2] = rec2;
    for (int i = 1; i <= values; ++i) {
        // Value 40 goes to record 3, slot 39, and value 41 to record 4, slot 0. Indexing the map
        // creates an empty page, which the next line fills out to full length.
        Bytes& page = r.by_number[(i - 1) / 40 + 3];
        if (page.empty()) page.assign(240, 0);
        const std::size_t slot = static_cast<std::size_t>((i - 1) % 40);
        tvx::put_f32(page, 4 * slot, static_cast<float>(i));
        // The 40 states sit behind the 40 four-byte values, from byte 160 on.
        page[160 + slot] = i % 2 ? 'F' : 'C';
    }
    return r;
}

StudyData decode(Records& r, tvx::Layout layout, float minimum = 0) {
    // The lambda refers to r itself; a copy of the store would take the log with it and leave
    // r.asked empty.
    return decode_plotted_study(
        layout, [&](long n) { return r(n); }, minimum);
}

TEST(StudyReader, CurrentLayoutReadsCeilingOfNOver40Pages) {
    for (int n : {0, 40, 41, 240}) {
        Records r = current_study(n, n);
        const StudyData s = decode(r, tvx::Layout::current);
        ASSERT_EQ(s.TestValue.size(), static_cast<std::size_t>(n));
        ASSERT_EQ(r.asked.size(), static_cast<std::size_t>(1 + (n + 39) / 40)) << n;
        // With no values there is no last element to look at.
        if (n == 0) continue;
        EXPECT_FLOAT_EQ(s.TestValue.back(), static_cast<float>(n));
        EXPECT_EQ(s.ValueState[0], 'F');
        EXPECT_EQ(s.ValueState[1], 'C');
    }
}

TEST(StudyReader, ImpossibleCountsAreCapped) {
    Records negative = current_study(-5, 0);
    EXPECT_TRUE(decode(negative, tvx::Layout::current).TestValue.empty());
    EXPECT_EQ(negative.asked.size(), 1u);

    Records big = current_study(32000, 300);
    // Value 245 lies in record (245 - 1) / 40 + 3 = 9.
    EXPECT_EQ(decode(big, tvx::Layout::current).TestValue.size(), 245u);
    EXPECT_EQ(big.asked.back(), 9) << "seven pages hold the first 245 values";

    Records short_file = current_study(32000, 40);  // records 1 to 3 in the file
    // The last argument is the number of the file's last record, here 3, which leaves one page of
    // 40 values.
    const StudyData s = decode_plotted_study(
        tvx::Layout::current, [&](long n) { return short_file(n); }, 0, 3);
    EXPECT_EQ(s.TestValue.size(), 40u) << "no values are invented past the file's end";
}

TEST(StudyReader, OlderLayoutKeepsEverythingInRecordTwo) {
    Records r;
    Bytes rec2(240, ' ');
    tvx::put_i16(rec2, 38, 12);
    for (int i = 1; i <= 12; ++i)
        tvx::put_f32(rec2, 50 + 4 * static_cast<std::size_t>(i - 1), 10.f * static_cast<float>(i));
    // States 1 to 10 are at bytes 40 to 49, just before the values, and the rest start at byte
    // 210.
    rec2[40] = 'C';   // state 1
    rec2[49] = 'C';   // state 10
    rec2[210] = 'C';  // state 11
    rec2[211] = 'F';  // state 12
    r.by_number[2] = rec2;
    const StudyData s = decode(r, tvx::Layout::older);
    ASSERT_EQ(s.TestValue.size(), 12u);
    EXPECT_EQ(r.asked, std::vector<long>{2});
    EXPECT_FLOAT_EQ(s.TestValue[11], 120.f);
    EXPECT_EQ(s.ValueState, "C        CCF");

    tvx::put_i16(r.by_number[2], 38, 99);
    // Forty values of four bytes from byte 50 end exactly where state 11 begins, at 210.
    EXPECT_EQ(decode(r, tvx::Layout::older).TestValue.size(), 40u);
}

TEST(StudyReader, StopsRightAfterAValueNotAboveTheMinimumLife) {
    Records r = current_study(100, 100);
    // The value that stops the reading is kept, so the result holds one value and estimate can
    // still see that it is below the minimum.
    const StudyData s = decode(r, tvx::Layout::current, 30);
    ASSERT_EQ(s.TestValue.size(), 1u) << "value 1 is below 30";
    EXPECT_EQ(r.asked.size(), 2u) << "no later page is read";
    EXPECT_TRUE(estimate(s, 30).below_minimum);
}

}  // namespace
}  // namespace tvx
