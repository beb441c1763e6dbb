// The hand-off block: the ordered items that survive a chained start between the quality
// programs. The platform carries them as (name, value text) pairs; this gives each item its
// type. Every program declares the whole block and passes on what it does not use: the reserved
// items are carried as the texts they arrived as, and items of names this block does not know
// are carried behind the known ones, in the order they came.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pc/programs.h"

namespace tvx {

struct HandOffBlock {
    std::string Volume;                    // 1: "A" to "J"
    int ItemNumber = 0;                    // 2: record of the product in the library file
    int StudyNumber = 0;                   // 3
    std::string ProductText;               // 4: 16 characters
    std::string IdentificationText;        // 5: 8 characters
    std::string StudyLabel1;               // 6: 10 characters
    std::string StudyAttribute1;           // 7: 10 characters
    int CharNumber = 0;                    // 8
    std::string StudyLabel2;               // 9
    std::string StudyLabel3;               // 10
    std::string StudyAttribute2;           // 11
    std::string StudyAttribute3;           // 12
    int FirstSample = 0;                   // 13
    int LastSample = 0;                    // 14
    std::string RangeFromText;             // 15
    std::string RangeToText;               // 16
    std::string ChartMode;                 // 17: "MULTI" or "ZOOM"
    int CharCount = 0;                     // 18: 1 to 10
    std::string Reserved19;                // 19
    int StudyCount = 0;                    // 20
    std::string DataPath;                  // 21
    std::string DisplayType;               // 22: "C" colour, else monochrome
    std::string ColourScheme;              // 23: "M" monochrome attributes
    std::string Reserved24;                // 24
    int ReturnCode = 0;                    // 25
    std::string DatabaseKind;              // 26: "CTL" or "MVG"
    std::string Reserved27;                // 27
    std::string CharName;                  // 28: the characteristic record read last ...
    std::string CharDescription;           // 29
    float Nominal = 0;                     // 30
    float PlusTolerance = 0;               // 31
    float MinusTolerance = 0;              // 32
    int DigitsLeft = 0;                    // 33
    int DecimalPlaces = 0;                 // 34
    std::array<float, 7> StoredValues{};   // 35: ... up to here
    std::string LibraryFlag1;              // 36
    std::string LibraryFlag2;              // 37
    int LibraryNumber = 0;                 // 38
    std::string Reserved39;                // 39
    int PointCount = 0;                    // 40
    int SampleSize = 0;                    // 41: 1 to 6
    std::string Reserved42;                // 42
    std::vector<pc::HandOffItem> unknown;  // other names, carried unchanged
};

// Names of the items in block order (42 of them).
const std::vector<std::string>& handoff_item_names();

// Reads the items of a received hand-off; a missing item keeps its default. An integer that is
// not a whole number from -32768 to 32767, or a real that is not a number, throws
// std::invalid_argument naming the item.
HandOffBlock read_handoff_block(const pc::HandOff& received);
// The check a program's start makes of a received hand-off (pc::run): every item of the block
// must read as its type; throws as read_handoff_block does.
void check_handoff_block(const pc::HandOff& received);
// The block as hand-off items, every item in block order, then the unknown ones.
pc::HandOff write_handoff_block(const HandOffBlock& block);

struct CharacteristicRecord;
struct LibraryRecord;
// Items 28 to 35, the working copy of the characteristic record read last.
void copy_characteristic(HandOffBlock& block, const CharacteristicRecord& record);
// The items a manager copies from the product's library record: ProductText,
// IdentificationText, the three study labels, CharCount, SampleSize, StudyCount, the two
// library flags and LibraryNumber (counts as stored).
void copy_product(HandOffBlock& block, const LibraryRecord& record);

}  // namespace tvx
