/*
 * Converts the hand-off block between its typed form and the list of named texts that is passed
 * on. One table pairs each item name with a member of the block, and both directions go through
 * it: reading looks up each received name and converts the text by the member's type, writing
 * walks the table in order and turns each member into text. Names the table doesn't hold are kept
 * aside and written back after the known ones. A value that doesn't fit its type stops the reading
 * with std::invalid_argument. Two helpers fill parts of a block from database records.
 */
#include "tvx/handoff.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <variant>

#include "tvx/quality_db.h"

namespace tvx {
namespace {

using Block = HandOffBlock;
using Member =
    std::variant<std::string Block::*, int Block::*, float Block::*, std::array<float, 7> Block::*>;

// The alternative held by member fixes how the item is converted, so a new item of an existing
// type needs only a new row in the table.
struct Item {
    const char* name;
    Member member;
};

// The block, in its order. The reserved items are texts whatever their holders put in them.
const std::array<Item, 42>& items() {
    // Row order is the order in which items are written. The array size must equal the number of
    // rows: with too few rows the remaining entries would hold a null name, which find_item would
    // then compare with a string.
    static const std::array<Item, 42> table{{
        {"Volume", &Block::Volume},
        {"ItemNumber", &Block::ItemNumber},
        {"StudyNumber", &Block::StudyNumber},
        {"ProductText", &Block::ProductText},
        {"IdentificationText", &Block::IdentificationText},
        {"StudyLabel1", &Block::StudyLabel1},
        {"StudyAttribute1", &Block::StudyAttribute1},
        {"CharNumber", &Block::CharNumber},
        {"StudyLabel2", &Block::StudyLabel2},
        {"StudyLabel3", &Block::StudyLabel3},
        {"StudyAttribute2", &Block::StudyAttribute2},
        {"StudyAttribute3", &Block::StudyAttribute3},
        {"FirstSample", &Block::FirstSample},
        {"LastSample", &Block::LastSample},
        {"RangeFromText", &Block::RangeFromText},
        {"RangeToText", &Block::RangeToText},
        {"ChartMode", &Block::ChartMode},
        {"CharCount", &Block::CharCount},
        {"Reserved19", &Block::Reserved19},
        {"StudyCount", &Block::StudyCount},
        {"DataPath", &Block::DataPath},
        {"DisplayType", &Block::DisplayType},
        {"ColourScheme", &Block::ColourScheme},
        {"Reserved24", &Block::Reserved24},
        {"ReturnCode", &Block::ReturnCode},
        {"DatabaseKind", &Block::DatabaseKind},
        {"Reserved27", &Block::Reserved27},
        {"CharName", &Block::CharName},
        {"CharDescription", &Block::CharDescription},
        {"Nominal", &Block::Nominal},
        {"PlusTolerance", &Block::PlusTolerance},
        {"MinusTolerance", &Block::MinusTolerance},
        {"DigitsLeft", &Block::DigitsLeft},
        {"DecimalPlaces", &Block::DecimalPlaces},
        {"StoredValues", &Block::StoredValues},
        {"LibraryFlag1", &Block::LibraryFlag1},
        {"LibraryFlag2", &Block::LibraryFlag2},
        {"LibraryNumber", &Block::LibraryNumber},
        {"Reserved39", &Block::Reserved39},
        {"PointCount", &Block::PointCount},
        {"SampleSize", &Block::SampleSize},
        {"Reserved42", &Block::Reserved42},
    }};
    return table;
}

[[noreturn]] void bad_item(const std::string& name, const std::string& value, const char* what) {
    throw std::invalid_argument("hand-off item " + name + "=\"" + value + "\": " + what);
}

// The whole text must be the number: "12.5" stops at the point, and an empty text, a leading blank
// or a plus sign fails at once. The value is parsed as a long, so that 32768 is read and then
// refused by the range check instead of being narrowed.
int integer_of(const std::string& name, const std::string& value) {
    long v = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (ec != std::errc{} || ptr != end || v < -32768 || v > 32767)
        bad_item(name, value, "not a whole number from -32768 to 32767");
    return static_cast<int>(v);
}

// Returns nothing for an empty text, for anything left over after the number, as in "2.5 ", and
// for a value outside the range of float, such as 1e50. The decimal sign is a point whatever the
// locale.
std::optional<float> number_of(std::string_view text) {
    float v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return v;
}

float real_of(const std::string& name, const std::string& value) {
    const std::optional<float> v = number_of(value);
    if (!v) bad_item(name, value, "not a number");
    return *v;
}

std::array<float, 7> reals_of(const std::string& name, const std::string& value) {
    std::array<float, 7> v{};
    std::size_t from = 0;
    for (std::size_t k = 0; k < v.size(); ++k) {
        const std::size_t comma = value.find(',', from);
        // A comma must follow each of the first six numbers and none may follow the seventh.
        // "1,2,3" fails at k = 2, where a comma is missing; eight numbers fail at k = 6, where one
        // is found.
        if ((k + 1 < v.size()) == (comma == std::string::npos))
            bad_item(name, value, "not seven numbers separated by commas");
        // For the seventh number comma is npos, and substr cuts the huge length down to the rest
        // of the text. An empty piece, as in "1,,3", is refused by number_of.
        const std::optional<float> number =
            number_of(std::string_view(value).substr(from, comma - from));
        if (!number) bad_item(name, value, "not seven numbers separated by commas");
        v[k] = *number;
        from = comma + 1;
    }
    return v;
}

// The member's type is known at compile time inside the visitor, so each alternative gets its own
// conversion. The last branch takes whatever is not a text, int or float; a new type in Member
// would land there and needs a branch of its own here and in text_of.
void read_item(Block& block, const Item& item, const std::string& value) {
    const std::string name = item.name;
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(block.*member)>;
            if constexpr (std::is_same_v<T, std::string>)
                block.*member = value;
            else if constexpr (std::is_same_v<T, int>)
                block.*member = integer_of(name, value);
            else if constexpr (std::is_same_v<T, float>)
                block.*member = real_of(name, value);
            else
                block.*member = reals_of(name, value);
        },
        item.member);
}

std::string text_of(const Block& block, const Item& item) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& v = block.*member;
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, int>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, float>)
                return pc::shortest_float(v);
            else {
                std::string text;
                // The separator goes before every number but the first, giving the seven numbers
                // and six commas that reals_of expects.
                for (float f : v) text += (text.empty() ? "" : ",") + pc::shortest_float(f);
                return text;
            }
        },
        item.member);
}

// Names must match exactly, upper and lower case included; a null result means the name is not in
// the table.
const Item* find_item(const std::string& name) {
    for (const Item& item : items())
        if (name == item.name) return &item;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& handoff_item_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Item& item : items()) v.emplace_back(item.name);
        return v;
    }();
    return names;
}

// Items not received keep the values a new HandOffBlock starts with. If a known name comes twice
// the last value wins, while unknown items are all kept, repeats included, in the order received.
HandOffBlock read_handoff_block(const pc::HandOff& received) {
    HandOffBlock block;
    for (const pc::HandOffItem& given : received.items) {
        if (const Item* item = find_item(given.name))
            read_item(block, *item, given.value);
        else
            block.unknown.push_back(given);
    }
    return block;
}

// Reads the block only for the exception a bad value raises; unknown names pass.
void check_handoff_block(const pc::HandOff& received) {
    (void)read_handoff_block(received);
}

// Writes every item of the table, even those that were never received, so a block read and written
// again may come out longer and in another order.
pc::HandOff write_handoff_block(const HandOffBlock& block) {
    pc::HandOff out;
    for (const Item& item : items()) out.items.push_back({item.name, text_of(block, item)});
    for (const pc::HandOffItem& extra : block.unknown) out.items.push_back(extra);
    return out;
}

// Sets only the fields that describe the characteristic. None of them is set by copy_product, so
// the two may be called in either order.
void copy_characteristic(HandOffBlock& block, const CharacteristicRecord& record) {
    block.CharName = record.CharName;
    block.CharDescription = record.CharDescription;
    block.Nominal = record.Nominal;
    block.PlusTolerance = record.PlusTolerance;
    block.MinusTolerance = record.MinusTolerance;
    block.DigitsLeft = record.DigitsLeft;
    block.DecimalPlaces = record.DecimalPlaces;
    block.StoredValues = record.StoredValues;
}

// Takes over the three study labels but leaves the matching StudyAttribute items as they were.
void copy_product(HandOffBlock& block, const LibraryRecord& record) {
    block.ProductText = record.ProductText;
    block.IdentificationText = record.IdentificationText;
    block.StudyLabel1 = record.StudyLabel1;
    block.StudyLabel2 = record.StudyLabel2;
    block.StudyLabel3 = record.StudyLabel3;
    block.CharCount = record.CharCount;
    block.SampleSize = record.SampleSize;
    block.StudyCount = record.StudyCount;
    block.LibraryFlag1 = record.LibraryFlag1;
    block.LibraryFlag2 = record.LibraryFlag2;
    block.LibraryNumber = record.LibraryNumber;
}

}  // namespace tvx
