// The hand-off block over the platform's hand-off items: types, order, reserved and unknown
// items carried unchanged, and values that are not what their item holds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace {

// Builds a hand-off straight from a list of items, without the file text, so a test can pass
// unknown names, bad values or an incomplete list.
pc::HandOff items_of(std::vector<pc::HandOffItem> items) {
    pc::HandOff h;
    h.items = std::move(items);
    return h;
}

TEST(HandOffBlock, ItemsInBlockOrderWithTheirTypes) {
    const std::vector<std::string>& names = tvx::handoff_item_names();
    // This check has to stop the test, since the lines below index into the list. Indexes count
    // from 0 and the numbers in the reserved names from 1, so index 18 is Reserved19.
    ASSERT_EQ(names.size(), 42u);
    EXPECT_EQ(names[0], "Volume");
    EXPECT_EQ(names[7], "CharNumber");
    EXPECT_EQ(names[18], "Reserved19");
    EXPECT_EQ(names[24], "ReturnCode");
    EXPECT_EQ(names[34], "StoredValues");
    EXPECT_EQ(names[41], "Reserved42");

    tvx::HandOffBlock b;
    b.Volume = "B";
    b.ItemNumber = 7;
    b.CharNumber = -3;
    b.ProductText = "PART 1          ";
    b.Nominal = 0.1f;
    b.StoredValues = {1, 2, 3.5f, tvx::NotSetMarker, -5, 6, 7};
    // A comma, a control byte and a trailing blank are characters that a text format could split,
    // drop or trim; they must survive the trip through the file text below.
    b.Reserved27 = "A,B\x01 ";
    const pc::HandOff out = tvx::write_handoff_block(b);
    ASSERT_EQ(out.items.size(), 42u);
    // The order of the written items is the order of the name list, so a name moved in that list
    // moves its item too.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(out.items[i].name, names[i]);
    EXPECT_EQ(out.items[1].value, "7");
    EXPECT_EQ(out.items[7].value, "-3");
    EXPECT_EQ(out.items[29].value, "0.1");
    // The seven values share one item, joined by commas. The marker for a value not set is written
    // as the plain number 5e-10 and has to read back as exactly the same float.
    EXPECT_EQ(out.items[34].value, "1,2,3.5,5e-10,-5,6,7");

    // Through the platform's file text and back, every item as it was.
    const tvx::HandOffBlock again =
        tvx::read_handoff_block(pc::read_handoff_text(pc::write_handoff_text(out)));
    EXPECT_EQ(again.Volume, "B");
    EXPECT_EQ(again.ProductText, "PART 1          ");
    EXPECT_EQ(again.CharNumber, -3);
    EXPECT_EQ(again.Nominal, 0.1f);
    EXPECT_EQ(again.StoredValues, b.StoredValues);
    EXPECT_EQ(again.Reserved27, "A,B\x01 ");
}

TEST(HandOffBlock, ReservedAndUnknownItemsAreCarriedAsTheyCame) {
    // The reserved items hold whatever the sibling programs put there, a number or not.
    const pc::HandOff received = items_of({{"KxScreenState", "3;9"},
                                           {"Reserved19", "not a number"},
                                           {"ReturnCode", "402"},
                                           {"Reserved42", ""},
                                           {"KxLast", "x"}});
    // Items are matched by name and not by position: Reserved19 arrives second here and is written
    // at index 18.
    const tvx::HandOffBlock b = tvx::read_handoff_block(received);
    EXPECT_EQ(b.ReturnCode, 402);
    EXPECT_EQ(b.Reserved19, "not a number");
    const pc::HandOff out = tvx::write_handoff_block(b);
    // The full block of 42 items is written even though three of its items were handed in. The two
    // unknown items follow it in the order they came, which makes 44, so KxScreenState moves from
    // first place to index 42.
    ASSERT_EQ(out.items.size(), 44u);
    EXPECT_EQ(out.items[18].value, "not a number");
    EXPECT_EQ(out.items[42].name, "KxScreenState");
    EXPECT_EQ(out.items[42].value, "3;9");
    EXPECT_EQ(out.items[43].name, "KxLast");
    // Items that were not handed keep their defaults.
    EXPECT_EQ(b.CharCount, 0);
    EXPECT_EQ(b.DataPath, "");
}

TEST(HandOffBlock, ValuesThatAreNotOfTheirTypeAreRefused) {
    const std::vector<pc::HandOffItem> bad = {
        {"CharCount", "abc"},
        {"CharCount", "4 "},
        {"CharCount", ""},
        {"SampleSize", "32768"},
        {"ItemNumber", "1.5"},
        {"Nominal", "ten"},
        {"Nominal", ""},
        {"StoredValues", "1,2,3"},
        {"StoredValues", "1,2,3,4,5,6,7,8"},
        {"StoredValues", "1,2,,4,5,6,7"},
    };
    // Each value is handed over alone, so a refusal can come from that item and no other. A list
    // of seven values is refused when it has three, eight or an empty place, and a number when it
    // has a trailing blank.
    for (const pc::HandOffItem& item : bad) {
        SCOPED_TRACE(item.name + "=" + item.value);
        try {
            tvx::read_handoff_block(items_of({item}));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // The message has to name the item, so that whoever reads it can tell which value was
            // refused.
            EXPECT_NE(std::string(e.what()).find(item.name), std::string::npos) << e.what();
        }
    }
    // The range is that of a signed 16-bit number: -32768 is still accepted, while 32768 in the
    // list above is one too many.
    EXPECT_EQ(tvx::read_handoff_block(items_of({{"SampleSize", "-32768"}})).SampleSize, -32768);
}

TEST(HandOffBlock, CharacteristicWorkingCopy) {
    tvx::CharacteristicRecord rec;
    rec.CharName = "BORE DIAMETER  ";
    rec.CharDescription = "MM        ";
    rec.Nominal = 47;
    rec.PlusTolerance = 0.025f;
    // The marker must arrive as it is; turned into 0 it would read as a real tolerance of zero.
    rec.MinusTolerance = tvx::NotSetMarker;
    rec.DigitsLeft = 2;
    rec.DecimalPlaces = 3;
    rec.StoredValues = {1, 2, 3, 4, 5, 6, 7};
    tvx::HandOffBlock b;
    // Set before the copy, to show that copying a characteristic leaves the number of the current
    // one alone.
    b.CharNumber = 9;
    tvx::copy_characteristic(b, rec);
    EXPECT_EQ(b.CharName, rec.CharName);
    EXPECT_EQ(b.CharDescription, rec.CharDescription);
    EXPECT_EQ(b.Nominal, 47);
    EXPECT_EQ(b.PlusTolerance, 0.025f);
    EXPECT_TRUE(tvx::is_not_set(b.MinusTolerance));
    EXPECT_EQ(b.DigitsLeft, 2);
    EXPECT_EQ(b.DecimalPlaces, 3);
    EXPECT_EQ(b.StoredValues, rec.StoredValues);
    EXPECT_EQ(b.CharNumber, 9);
}

TEST(HandOffBlock, ProductItemsFromTheLibraryRecord) {
    tvx::LibraryRecord rec;
    rec.ProductText = "ZONE-TEST-PANEL ";
    rec.IdentificationText = "ZT-01   ";
    rec.StudyLabel1 = "PATTERN   ";
    rec.StudyLabel2 = "MACHINE   ";
    rec.StudyLabel3 = "SHIFT     ";
    rec.CharCount = 12;  // as stored, out of range included
    rec.SampleSize = 4;
    rec.StudyCount = 11;
    rec.LibraryFlag1 = "X";
    rec.LibraryFlag2 = "Y";
    rec.LibraryNumber = 3;
    tvx::HandOffBlock b;
    b.ItemNumber = 3;
    // The counts are copied as stored. A CharCount of 12 is above the ten that char_count_used()
    // allows, and it stays 12 here, so code that uses the block's count as a limit has to clamp it
    // first.
    tvx::copy_product(b, rec);
    EXPECT_EQ(b.ProductText, rec.ProductText);
    EXPECT_EQ(b.IdentificationText, rec.IdentificationText);
    EXPECT_EQ(b.StudyLabel1, rec.StudyLabel1);
    EXPECT_EQ(b.StudyLabel2, rec.StudyLabel2);
    EXPECT_EQ(b.StudyLabel3, rec.StudyLabel3);
    EXPECT_EQ(b.CharCount, 12);
    EXPECT_EQ(b.SampleSize, 4);
    EXPECT_EQ(b.StudyCount, 11);
    EXPECT_EQ(b.LibraryFlag1, "X");
    EXPECT_EQ(b.LibraryFlag2, "Y");
    EXPECT_EQ(b.LibraryNumber, 3);
    EXPECT_EQ(b.ItemNumber, 3);
}

}  // namespace
