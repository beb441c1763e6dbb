// Record layouts of the quality and Weibull databases: byte-exact fixtures, write-then-read,
// uninterpreted bytes carried through, and impossible counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "tvx/bytes.h"
#include "tvx/quality_db.h"
#include "tvx/weibull_db.h"

namespace {

using tvx::Bytes;

// A record whose every byte differs, so a field written at a wrong offset shows.
Bytes pattern(std::size_t length) {
    // The length is the caller's; every byte is then filled, so the vector's initial zeros never
    // show through.
    Bytes b(length);
    // The values run from 0x80 to 0xE0 and repeat every 97 bytes (byte 97 is 0x80 again). None is
    // zero, a blank or an ASCII letter, so a byte that an encoder cleared, padded or overwrote
    // with text can't pass for an untouched one.
    for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(0x80 + i % 97);
    return b;
}

// The record starts empty and each put grows it as needed: writing at offset 2 first leaves bytes
// 0 and 1 as zeros. Text is padded with blanks to its width ("AB" in 4) or cut to it ("XYZ" in 2
// becomes "XY"), so the record ends at exactly 14 bytes.
TEST(Bytes, LittleEndianFieldsAndShortRecords) {
    Bytes rec;
    tvx::put_i16(rec, 2, -2);
    tvx::put_f32(rec, 4, tvx::NotSetMarker);
    tvx::put_text(rec, 8, 4, "AB");
    tvx::put_text(rec, 12, 2, "XYZ");
    const Bytes expected = {0, 0, 0xFE, 0xFF, 0x5F, 0x70, 0x09, 0x30, 'A', 'B', ' ', ' ', 'X', 'Y'};
    EXPECT_EQ(rec, expected);
    EXPECT_EQ(tvx::get_i16(rec, 2), -2);
    EXPECT_TRUE(tvx::is_not_set(tvx::get_f32(rec, 4)));
    EXPECT_EQ(tvx::get_text(rec, 8, 4), "AB  ");
    // Past the end of a record every byte reads as zero.
    EXPECT_EQ(tvx::get_i16(rec, 13), 'Y');
    // Bytes 12 and 13 are the last ones held; the two beyond them come back as zeros, not blanks.
    // The explicit length 4 keeps those zeros in the expected string.
    EXPECT_EQ(tvx::get_text(rec, 12, 4), std::string("XY\0\0", 4));
    // put_count saturates at the 16-bit limit. A plain narrowing of 40000 would wrap to -25536,
    // and a reader would take that for a negative count.
    tvx::put_count(rec, 0, 40000);
    EXPECT_EQ(tvx::get_i16(rec, 0), 32767);
}

// The directory is put in front exactly as given, so it must bring its own trailing backslash. The
// volume letter is a folder for characteristic and study files but the extension of the library
// file, and the label file sits beside the volume folders.
TEST(QualityPaths, BuiltByConcatenation) {
    tvx::QualityPaths ctl{"C:\\Q\\", "CTL", 'A'};
    EXPECT_EQ(ctl.kind_directory(), "C:\\Q\\CTLDATA");
    EXPECT_EQ(ctl.volume_directory(), "C:\\Q\\CTLDATA\\A");
    EXPECT_EQ(ctl.volume_label_file(), "C:\\Q\\CTLDATA\\Vol-LBL");
    EXPECT_EQ(ctl.library_file(), "C:\\Q\\CTLDATA\\CTL-LIB.A");
    EXPECT_EQ(ctl.characteristic_file(7), "C:\\Q\\CTLDATA\\A\\CTL-7");
    EXPECT_EQ(ctl.study_file(7, 3), "C:\\Q\\CTLDATA\\A\\CTL-7.3");
    EXPECT_EQ(ctl.sample_flag_file(7, 3), "C:\\Q\\CTLDATA\\A\\CTLX-7.3");
    // An empty directory adds no leading backslash, so the path stays relative to the current
    // folder.
    tvx::QualityPaths mvg{"", "MVG", 'B'};
    EXPECT_EQ(mvg.study_file(7, 12), "MVGDATA\\B\\MVG-7.12");
}

TEST(LibraryRecord, FieldsAtTheirOffsetsAndUninterpretedBytesKept) {
    Bytes raw = pattern(100);
    // The first three bytes are the status; "DLT" there is what makes deleted() true.
    std::memcpy(&raw[0], "DLT", 3);
    // The three counts are 16-bit fields packed at odd offsets 57, 59 and 61. They replace pattern
    // bytes, which would read as negative numbers.
    tvx::put_i16(raw, 57, 3);
    tvx::put_i16(raw, 59, 5);
    tvx::put_i16(raw, 61, 12);
    tvx::LibraryRecord rec = tvx::decode_library_record(raw);
    EXPECT_TRUE(rec.deleted());
    EXPECT_EQ(rec.CharCount, 3);
    EXPECT_EQ(rec.SampleSize, 5);
    EXPECT_EQ(rec.StudyCount, 12);
    EXPECT_EQ(tvx::encode_library_record(rec), raw);  // nothing changed, nothing moves

    // Three blanks clear the deleted mark. The other assignments are shorter than their fields, so
    // the encoder has to pad them and wipe the old pattern bytes behind them.
    rec.Status = "   ";
    rec.ProductText = "BRACKET";
    rec.StudyLabel1 = "LOT";
    rec.CharCount = 4;
    Bytes written = tvx::encode_library_record(rec);
    ASSERT_EQ(written.size(), 100u);
    EXPECT_EQ(tvx::get_text(written, 3, 16), "BRACKET         ");
    EXPECT_EQ(tvx::get_text(written, 27, 10), "LOT       ");
    EXPECT_EQ(tvx::get_i16(written, 57), 4);
    // The fields no program interprets (labels 2 and 3, flags, number, 67 onward) are unchanged.
    for (std::size_t i : {37u, 50u, 63u, 64u, 65u, 66u, 67u, 68u, 69u, 99u})
        EXPECT_EQ(written[i], raw[i]);
    // Decoding doesn't trim: the 7 letters of the name come back with the 9 blanks that fill the
    // 16-byte field, so a comparison with the bare text would fail.
    tvx::LibraryRecord back = tvx::decode_library_record(written);
    EXPECT_FALSE(back.deleted());
    EXPECT_EQ(back.ProductText, "BRACKET         ");
}

// The usable ranges are 1 to 10 characteristics, 1 to 6 measurements in a sample, and 0 or more
// studies. The decoded fields keep the stored numbers; only the *_used() methods clamp.
TEST(LibraryRecord, ImpossibleCountsAreClampedForUse) {
    const std::tuple<int, int, int, int, int, int> cases[] = {
        // CharCount, SampleSize, StudyCount -> used
        {0, 0, -4, 1, 1, 0},
        {11, 7, 3, 10, 6, 3},
        {-32768, 32767, 0, 1, 6, 0},
        {3, 5, 9, 3, 5, 9},
    };
    for (const auto& [chars, size, studies, chars_used, size_used, studies_used] : cases) {
        Bytes raw(100, ' ');
        tvx::put_count(raw, 57, chars);
        tvx::put_count(raw, 59, size);
        tvx::put_count(raw, 61, studies);
        tvx::LibraryRecord rec = tvx::decode_library_record(raw);
        EXPECT_EQ(rec.char_count_used(), chars_used);
        EXPECT_EQ(rec.sample_size_used(), size_used);
        EXPECT_EQ(rec.study_count_used(), studies_used);
        // The length function gets the stored count, not the clamped one, and has to clamp it
        // itself: 11 gives 25 * 10 + 50 = 300 bytes, and 0 gives 75. Otherwise a damaged count
        // would lead to a wrong record length.
        EXPECT_EQ(tvx::quality_study_record_length(rec.CharCount), 25 * chars_used + 50);
    }
}

TEST(CharacteristicRecord, WriteThenRead) {
    Bytes raw = pattern(100);
    // The record is decoded from pattern bytes rather than built new, so it carries the bytes that
    // no field covers and can write them back.
    tvx::CharacteristicRecord rec = tvx::decode_characteristic_record(raw);
    rec.CharName = "DIAMETER OUTER";
    rec.Nominal = 12.5f;
    rec.PlusTolerance = 0.02f;
    rec.MinusTolerance = tvx::NotSetMarker;
    rec.DigitsLeft = 2;
    rec.DecimalPlaces = 3;
    // The seven values are 4-byte floats from offset 41, so value 3 is at 41 + 2 * 4 = 49 and
    // value 7 at 65, ending at byte 68.
    rec.StoredValues = {1, 2, 3, 4, 5, 6, 7};
    Bytes written = tvx::encode_characteristic_record(rec);
    EXPECT_EQ(tvx::get_f32(written, 25), 12.5f);
    EXPECT_EQ(tvx::get_i16(written, 39), 3);
    EXPECT_EQ(tvx::get_f32(written, 49), 3.0f);  // StoredValues 3: the lower limit
    EXPECT_EQ(tvx::get_f32(written, 65), 7.0f);
    for (std::size_t i = 69; i < 100; ++i) EXPECT_EQ(written[i], raw[i]) << "byte " << i;
    tvx::CharacteristicRecord back = tvx::decode_characteristic_record(written);
    // The short name is the first four characters of the full name.
    EXPECT_EQ(back.short_name(), "DIAM");
    EXPECT_TRUE(tvx::is_not_set(back.MinusTolerance));
    EXPECT_EQ(back.StoredValues, rec.StoredValues);
    // GaugeText was never assigned, so this shows that text bytes above 0x7F pass through a decode
    // and an encode unaltered.
    EXPECT_EQ(back.GaugeText, rec.GaugeText);
}

// A record is 50 bytes of heading plus 25 for each characteristic: one flag byte and six places of
// 4 bytes. Three characteristics give 50 + 3 * 25 = 125, with blocks at 50, 75 and 100.
TEST(SampleRecord, NcharThreeGives125ByteRecordsWithBlocksFrom50) {
    tvx::SampleRecord s;
    s.Date = "01-02-2026";
    s.Time = "10:20";
    tvx::CharacteristicBlock with_data{'T', {1.5f, 2.5f, 0, 0, 0, 0}};
    tvx::CharacteristicBlock no_data{'S', {tvx::NotSetMarker, tvx::NotSetMarker, 0, 0, 0, 0}};
    s.blocks = {with_data, no_data, with_data};
    // The arguments after the sample are the characteristic count and the sample size. With size
    // 2, places 3 to 6 of each block are left blank, and the zeros held in the structure for them
    // are not written.
    Bytes rec = tvx::encode_sample(s, 3, 2);
    ASSERT_EQ(rec.size(), 125u);
    EXPECT_EQ(tvx::get_text(rec, 0, 15), "01-02-202610:20");
    EXPECT_EQ(tvx::get_text(rec, 15, 20), std::string(20, ' '));
    EXPECT_EQ(tvx::get_text(rec, 35, 15), std::string(15, ' '));  // unused before block 1
    EXPECT_EQ(rec[50], 'T');
    EXPECT_EQ(tvx::get_f32(rec, 51), 1.5f);
    EXPECT_EQ(tvx::get_f32(rec, 55), 2.5f);
    EXPECT_EQ(tvx::get_text(rec, 59, 16), std::string(16, ' '));  // n = 2 of 6 places used
    EXPECT_EQ(rec[75], 'S');
    EXPECT_TRUE(tvx::is_not_set(tvx::get_f32(rec, 76)));
    EXPECT_EQ(rec[100], 'T');
    // Measurement 2 of block 3: 100 for the block, 1 for the flag and 4 for the first measurement
    // make 105.
    EXPECT_EQ(tvx::get_f32(rec, 105), 2.5f);

    // The record doesn't hold its own counts, so a reader must pass the same two numbers that it
    // was written with.
    tvx::SampleRecord back = tvx::decode_sample(rec, 3, 2);
    ASSERT_EQ(back.blocks.size(), 3u);
    EXPECT_TRUE(back.blocks[0].has_data());
    EXPECT_FALSE(back.blocks[1].has_data());
    EXPECT_EQ(back.blocks[2].Measurement[1], 2.5f);
    EXPECT_FALSE(back.marks_deleted());
}

// Counts of 50 and 99 against a record of 3 bytes: the counts are clamped to 10 and 6, and
// everything past byte 2 reads as zero, so no read leaves the buffer. Writing back gives the full
// 50 + 10 * 25 = 300 bytes, and negative counts still give one block.
TEST(SampleRecord, ShortRecordAndImpossibleCountsStayInside) {
    Bytes tiny = {'D', 'L', 'T'};
    tvx::SampleRecord s = tvx::decode_sample(tiny, 50, 99);
    EXPECT_TRUE(s.marks_deleted());
    EXPECT_EQ(s.blocks.size(), 10u);  // clamped to the table of ten characteristics
    EXPECT_EQ(s.blocks[9].Flag, '\0');
    EXPECT_EQ(s.blocks[9].Measurement[5], 0.0f);
    EXPECT_EQ(tvx::encode_sample(s, 50, 99).size(), 300u);
    EXPECT_EQ(tvx::decode_sample(tiny, -1, -1).blocks.size(), 1u);
}

// With one characteristic and size 1, only bytes 51 to 54 hold a measurement in use. The unused
// places at 55 to 74 and the gap at 35 to 49 must keep what was read, so the decoded sample has to
// carry those raw bytes along.
TEST(SampleRecord, MeasurementsPastTheSampleSizeKeepTheirBytes) {
    Bytes raw = pattern(75);
    raw[50] = 'T';
    tvx::SampleRecord s = tvx::decode_sample(raw, 1, 1);
    s.blocks[0].Measurement[0] = 9.0f;
    Bytes written = tvx::encode_sample(s, 1, 1);
    EXPECT_EQ(tvx::get_f32(written, 51), 9.0f);
    for (std::size_t i = 35; i < 50; ++i) EXPECT_EQ(written[i], raw[i]) << "byte " << i;
    for (std::size_t i = 55; i < 75; ++i) EXPECT_EQ(written[i], raw[i]) << "byte " << i;
}

TEST(StudyHeaderAndSampleFlag, UninterpretedBytesSurvive) {
    Bytes raw = pattern(125);
    tvx::StudyHeaderRecord h = tvx::decode_study_header(raw);
    h.StudyAttribute1 = "LOT 7";
    // The header shares a file with the samples and so has their length: 3 characteristics give
    // 125 bytes. Only the 10 bytes of the changed attribute may differ.
    Bytes written = tvx::encode_study_header(h, 3);
    EXPECT_EQ(tvx::get_text(written, 0, 10), "LOT 7     ");
    EXPECT_TRUE(std::equal(written.begin() + 10, written.end(), raw.begin() + 10));

    Bytes flag_raw = pattern(45);
    tvx::SampleFlagRecord f = tvx::decode_sample_flag(flag_raw);
    f.Flag = "N";
    // An empty text still fills its 40 bytes with blanks; it doesn't leave the old text standing.
    // Flag and text take bytes 0 to 40, and the last four of the 45 are carried through.
    f.Text = "";
    Bytes flag = tvx::encode_sample_flag(f);
    ASSERT_EQ(flag.size(), 45u);
    EXPECT_EQ(tvx::get_text(flag, 0, 41), "N" + std::string(40, ' '));
    EXPECT_TRUE(std::equal(flag.begin() + 41, flag.end(), flag_raw.begin() + 41));
}

// ---- Weibull ----

TEST(WeibullLibrary, HeaderAndNamesAndLayouts) {
    Bytes rec1(150, ' ');
    tvx::put_i16(rec1, 0, 3);
    // Byte 2 tells the layouts apart: 'T' means current and a blank means older. Every part and
    // study record is then read by that choice, so the header has to be decoded first.
    rec1[2] = 'T';
    tvx::LibraryHeader h = tvx::decode_library_header(rec1);
    EXPECT_EQ(h.PartCount, 3);
    EXPECT_EQ(h.layout(), tvx::Layout::current);
    rec1[2] = ' ';
    EXPECT_EQ(tvx::decode_library_header(rec1).layout(), tvx::Layout::older);
    EXPECT_EQ(tvx::decode_library_header(Bytes(150, 0)).PartCount, 0);  // empty library
    EXPECT_EQ(tvx::encode_library_header({5, 'T'}, rec1).size(), 150u);
    EXPECT_EQ(tvx::decode_library_header(tvx::encode_library_header({5, 'T'})).PartCount, 5);

    // Names join the part number and then the study number. The directory is used as it stands, so
    // "A:" gets no backslash.
    EXPECT_EQ(tvx::study_file_name("", 3, 2), "W-3-2");
    EXPECT_EQ(tvx::study_file_name("C:\\WDATA\\", 10, 12), "C:\\WDATA\\W-10-12");
    EXPECT_EQ(tvx::library_file_name("A:"), "A:LIBRARY.W");
}

// The current layout holds 9 studies of 13 bytes and the older one 10 of 12 bytes, both starting
// at byte 28. An entry is a 10-byte date and a 16-bit size, plus one blank in the current layout.
TEST(WeibullPart, BothLayoutsWriteThenRead) {
    for (tvx::Layout layout : {tvx::Layout::current, tvx::Layout::older}) {
        const int capacity = tvx::part_study_capacity(layout);
        const std::size_t entry = layout == tvx::Layout::current ? 13 : 12;
        tvx::PartRecord part = tvx::decode_part(pattern(150), layout);
        part.PartNumber = "PUMP-7";
        part.CharTested = "SEAL";
        part.PartStudyCount = capacity;
        part.studies.clear();
        for (int s = 1; s <= capacity; ++s)
            part.studies.push_back({"01-0" + std::to_string(s % 10) + "-2026", 100 + s});
        Bytes rec = tvx::encode_part(part, layout);
        ASSERT_EQ(rec.size(), 150u);
        // Start of the last entry: 28 + 13 * 8 = 132 in the current layout, 28 + 12 * 9 = 136 in
        // the older one. Its size follows the date, at 142 or 146.
        const std::size_t last = 28 + entry * static_cast<std::size_t>(capacity - 1);
        EXPECT_EQ(tvx::get_i16(rec, last + 10), 100 + capacity);
        if (layout == tvx::Layout::current) {
            EXPECT_EQ(rec[last + 12], ' ');  // the size's third byte is a blank
            EXPECT_EQ(last + 12, 144u);      // nine entries use bytes up to 144
        }
        // What is left behind a full table is bytes 145 to 149 in the current layout and 148 to
        // 149 in the older one.
        for (std::size_t i = last + entry; i < 150; ++i)
            EXPECT_EQ(rec[i], pattern(150)[i]) << "unused byte " << i;
        tvx::PartRecord back = tvx::decode_part(rec, layout);
        EXPECT_EQ(back.PartNumber, "PUMP-7          ");
        ASSERT_EQ(back.studies.size(), static_cast<std::size_t>(capacity));
        EXPECT_EQ(back.studies[1].StudySize, 102);
        EXPECT_EQ(back.studies[1].StudyDate, "01-02-2026");
    }
}

// The stored count of 200 stays readable in PartStudyCount, but the list stops at what fits the
// record. Code that walks the studies should go by the list's size, not by the count.
TEST(WeibullPart, StudyCountBeyondTheRecordIsClampedAndSizesUpdateInPlace) {
    Bytes rec(150, ' ');
    tvx::put_i16(rec, 26, 200);
    EXPECT_EQ(tvx::decode_part(rec, tvx::Layout::current).studies.size(), 9u);
    EXPECT_EQ(tvx::decode_part(rec, tvx::Layout::older).studies.size(), 10u);
    EXPECT_EQ(tvx::decode_part(rec, tvx::Layout::current).PartStudyCount, 200);
    tvx::put_i16(rec, 26, -1);
    EXPECT_TRUE(tvx::decode_part(rec, tvx::Layout::current).studies.empty());

    Bytes before = pattern(150);
    Bytes after = before;
    ASSERT_TRUE(tvx::set_study_size(after, tvx::Layout::current, 2, 41));
    for (std::size_t i = 0; i < 150; ++i) {
        if (i == 51 || i == 52 || i == 53) continue;  // entry 2: 41, size at 51-52, blank at 53
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_EQ(tvx::get_i16(after, 51), 41);
    EXPECT_EQ(after[53], ' ');
    // Studies are numbered from 1. Number 10 is past the nine of the current layout, and 0 is
    // refused in either layout, with false as the result.
    EXPECT_FALSE(tvx::set_study_size(after, tvx::Layout::current, 10, 1));
    EXPECT_FALSE(tvx::set_study_size(after, tvx::Layout::older, 0, 1));
}

// Makes n values 10, 20, 30 and so on, with every third state 'C' and the rest 'F'. Both value and
// state follow from the position, so an entry stored in the wrong place shows up.
tvx::StudyValues values_of(int n) {
    tvx::StudyValues v;
    for (int i = 1; i <= n; ++i) {
        v.TestValue.push_back(static_cast<float>(i) * 10.0f);
        v.ValueState += i % 3 == 0 ? 'C' : 'F';
    }
    return v;
}

// A page holds 40 values as floats in bytes 0 to 159, then their 40 states from byte 160. Value 40
// is therefore at 156, and value 41 opens the second page with its state at 160 of that page.
TEST(WeibullStudy, CurrentLayoutFortyOneValuesMakeTwoPages) {
    tvx::StudyValues v = values_of(41);
    v.record2 = pattern(240);
    tvx::StudyRecords out = tvx::encode_study(v, tvx::Layout::current);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(tvx::get_i16(out.record2, 38), 41);
    EXPECT_EQ(out.record2[40], ' ');
    // Only bytes 38 to 40, the count and the blank behind it, may change in record 2; the rest
    // comes from the record that the values were read with.
    EXPECT_TRUE(std::equal(out.record2.begin(), out.record2.begin() + 38, v.record2.begin()));
    EXPECT_TRUE(std::equal(out.record2.begin() + 41, out.record2.end(), v.record2.begin() + 41));
    EXPECT_EQ(tvx::get_f32(out.pages[0], 0), 10.0f);
    EXPECT_EQ(tvx::get_f32(out.pages[0], 156), 400.0f);
    EXPECT_EQ(out.pages[0][160 + 2], 'C');
    EXPECT_EQ(tvx::get_f32(out.pages[1], 0), 410.0f);
    EXPECT_EQ(out.pages[1][160], 'F');

    tvx::StudyValues back = tvx::decode_study(out.record2, out.pages, tvx::Layout::current);
    EXPECT_EQ(back.TestValue, v.TestValue);
    EXPECT_EQ(back.ValueState, v.ValueState);
    EXPECT_EQ(tvx::page_count(40), 1);
    EXPECT_EQ(tvx::page_count(0), 0);
}

// Here all 40 possible values share record 2 with the header: states 1 to 10 at bytes 40 to 49,
// the values from 50 to 209, and states 11 to 40 from 210 to 239. The states are split, so both
// pieces are checked.
TEST(WeibullStudy, OlderLayoutValuesSitInRecordTwo) {
    tvx::StudyValues v = values_of(12);
    tvx::StudyRecords out = tvx::encode_study(v, tvx::Layout::older);
    EXPECT_TRUE(out.pages.empty());
    EXPECT_EQ(tvx::get_i16(out.record2, 38), 12);
    EXPECT_EQ(tvx::get_f32(out.record2, 50), 10.0f);
    EXPECT_EQ(tvx::get_f32(out.record2, 50 + 4 * 11), 120.0f);
    EXPECT_EQ(tvx::get_text(out.record2, 40, 10), "FFCFFCFFCF");
    EXPECT_EQ(tvx::get_text(out.record2, 210, 2), "FC");  // states 11 and 12
    tvx::StudyValues back = tvx::decode_study(out.record2, {}, tvx::Layout::older);
    EXPECT_EQ(back.TestValue, v.TestValue);
    EXPECT_EQ(back.ValueState, v.ValueState);
}

TEST(WeibullStudy, CountsBeyondCapacityAreCapped) {
    // Writing: 300 values fit 240 (six pages) in the current layout, 40 in the older one.
    tvx::StudyRecords current = tvx::encode_study(values_of(300), tvx::Layout::current);
    // The stored count is capped together with the data: 6 pages of 40 make 240. A stored 300
    // would promise values that no page holds.
    EXPECT_EQ(tvx::get_i16(current.record2, 38), 240);
    EXPECT_EQ(current.pages.size(), 6u);
    EXPECT_EQ(tvx::get_i16(tvx::encode_study(values_of(50), tvx::Layout::older).record2, 38), 40);

    // Reading: an N above capacity, or above the pages there are, reads what exists.
    Bytes record2(240, 0);
    tvx::put_i16(record2, 38, 32000);
    EXPECT_EQ(tvx::decode_study(record2, {}, tvx::Layout::older).TestValue.size(), 40u);
    EXPECT_EQ(tvx::decode_study(record2, {Bytes(240, 0)}, tvx::Layout::current).TestValue.size(),
              40u);
    // A negative count reads as no values, rather than turning into a huge unsigned size.
    tvx::put_i16(record2, 38, -5);
    EXPECT_TRUE(tvx::decode_study(record2, {}, tvx::Layout::current).TestValue.empty());
}

TEST(WeibullStudy, HeaderFieldsAndTheBlankBehindN) {
    Bytes raw = pattern(240);
    tvx::WeibullStudyHeader h;
    h.Text1 = "LIFE TEST";
    h.Text2 = "RIG 2";
    h.Single1 = 1.5f;
    h.Single2 = -2.0f;
    h.Text3 = "X";
    h.N = 41;
    const Bytes current = tvx::encode_weibull_study_header(h, tvx::Layout::current, raw);
    // Two 10-byte fields side by side: "LIFE TEST" gets one blank and "RIG 2" gets five.
    EXPECT_EQ(tvx::get_text(current, 0, 20), "LIFE TEST RIG 2     ");
    EXPECT_EQ(current[40], ' ');
    EXPECT_TRUE(std::equal(current.begin() + 41, current.end(), raw.begin() + 41));
    const tvx::WeibullStudyHeader back = tvx::decode_weibull_study_header(current);
    EXPECT_EQ(back.Text1, "LIFE TEST ");
    EXPECT_EQ(back.Single1, 1.5f);
    EXPECT_EQ(back.Single2, -2.0f);
    EXPECT_EQ(back.Text3, "X         ");
    EXPECT_EQ(back.N, 41);
    // In the older layout byte 40 is the state of value 1 and stays as it was.
    const Bytes older = tvx::encode_weibull_study_header(h, tvx::Layout::older, raw);
    EXPECT_EQ(older[40], raw[40]);
}

// Every record layout: its fields in offset order, none overlapping the next, all before the
// byte where what follows begins; and a record of any bytes reads back to those bytes.
struct LayoutCheck {
    std::string name;
    std::size_t end;  // where the next part of the record (or the record's end) begins
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset, bytes
    bool reads_back;
};

// Decodes a pattern record through the layout table and encodes the result into zeros. The bytes
// expected back are those the fields cover and zeros elsewhere, so a lost byte and a write outside
// a field both make reads_back false.
template <class Record, std::size_t N>
LayoutCheck check_of(std::string name, const std::array<tvx::Field<Record>, N>& layout,
                     std::size_t end) {
    LayoutCheck c{std::move(name), end, {}, false};
    // A repeated field counts as one span: seven 4-byte values take 28 bytes.
    for (const auto& f : layout) c.spans.emplace_back(f.offset, f.width * f.count);
    const Bytes bytes = pattern(end);
    Record r{};
    tvx::decode_fields(layout, bytes, r);
    Bytes written(end, 0);
    tvx::encode_fields(layout, written, r);
    Bytes expected(end, 0);
    for (const auto& [offset, width] : c.spans)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), width,
                    expected.begin() + static_cast<std::ptrdiff_t>(offset));
    c.reads_back = written == expected;
    return c;
}

TEST(RecordLayouts, FieldsInOrderWithoutOverlapAndEveryByteReadsBack) {
    // Each end is where uninterpreted bytes or the next table begin, not always the record length:
    // 67 for the 100-byte library record. The study entry's end is the distance between two older
    // entries, 12 bytes, because the blank of the current layout isn't part of the table.
    const LayoutCheck checks[] = {
        check_of("quality library", tvx::library_layout, 67),
        check_of("characteristic", tvx::characteristic_layout, 100),
        check_of("study header", tvx::study_header_layout, 50),
        check_of("sample", tvx::sample_layout, tvx::sample_block_start),
        check_of("sample block", tvx::sample_block_layout, tvx::sample_block_size),
        check_of("sample flag", tvx::sample_flag_layout, 41),
        check_of("Weibull library header", tvx::library_header_layout, 3),
        check_of("part", tvx::part_layout, tvx::study_entry_offset(tvx::Layout::older, 1)),
        check_of("study entry", tvx::study_entry_layout,
                 tvx::study_entry_offset(tvx::Layout::older, 2) -
                     tvx::study_entry_offset(tvx::Layout::older, 1)),
        check_of("Weibull study header", tvx::weibull_study_header_layout, 40),
    };
    for (const LayoutCheck& c : checks) {
        std::size_t next = 0;
        for (const auto& [offset, width] : c.spans) {
            // A field may start after the end of the one before it, since gaps are allowed, but
            // not earlier. This also requires each table to list its fields by rising offset.
            EXPECT_GE(offset, next) << c.name << ": a field at " << offset << " overlaps";
            EXPECT_GT(width, 0u) << c.name << ": a field at " << offset << " has no width";
            next = offset + width;
        }
        EXPECT_LE(next, c.end) << c.name;
        EXPECT_TRUE(c.reads_back) << c.name;
    }
}

}  // namespace
