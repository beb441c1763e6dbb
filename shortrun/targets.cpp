// Target values for the chart: Xdb from the characteristics' nominal values, Xdb and Rbar/SD
// typed per product and characteristic, or computed from up to 30 raw readings typed per
// characteristic. Every value is stored in all study slots of its product.
#include <cmath>

#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace shortrun {
namespace {

constexpr int max_readings = 30;

std::string spread_name(const State& state) {
    return state.AnalysisType == 3 ? "SD" : "Rbar";
}

// The value as digits, without the sign place of the printed form.
std::string value_digits(float value) {
    std::string text = tvx::number_text(value);
    // Only one leading blank is removed, so the minus sign of a negative value stays in the text.
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

void set_all_slots(State& state, TargetTable& table, int p, int c, float value) {
    // Only the selected slots are written. As they all receive the same value, the screens below
    // read slot 1 for the whole product; PrepareProducts has made sure that slot exists.
    for (int s = 1; s <= state.ProductTable[p].studies_selected; ++s) table[p][c][s] = value;
}

void product_heading(State& state, int p) {
    print_at(state, 15, 49, "Product No.: " + state.ProductTable[p].product);
    print_at(state, 16, 49, "Item No.: " + tvx::printed(static_cast<float>(p)));
}

void nominal_fill(State& state) {
    for (int p = 1; p <= state.ProductCount; ++p) {
        const ProductEntry& entry = state.ProductTable[p];
        const auto records = read_characteristics(state, entry.item, entry.char_count());
        // Characteristics count from 1 in the target tables but from 0 in `enabled` and `records`,
        // hence c - 1. Those not marked Y are passed over and keep the value their table already
        // holds.
        for (int c = 1; c <= entry.char_count(); ++c)
            if (entry.enabled[static_cast<std::size_t>(c - 1)] == 'Y')
                set_all_slots(state, state.XdbTable, p, c,
                              records[static_cast<std::size_t>(c - 1)].Nominal);
    }
}

// ---- user entry ---------------------------------------------------------------------------

struct UserEntry {
    bool two_columns = false;
    // The table of column k (1 or 2).
    TargetTable& table(State& state, int k) const {
        // With two columns, column 1 is Xdb and column 2 the spread. A single column is Xdb on the
        // Delta chart; on the other charts it is the spread, because method 11 has already filled
        // Xdb from the nominal values.
        if (two_columns) return k == 1 ? state.XdbTable : state.SpreadTable;
        return state.AnalysisType == 1 ? state.XdbTable : state.SpreadTable;
    }
    int columns() const { return two_columns ? 2 : 1; }
};

void user_entry_frame(State& state, const UserEntry& u) {
    print_at(state, 21, 49, "F1 Next Product   F4 Chart");
    print_at(state, 22, 49, "F2 Exit           F7 Clear ");
    print_at(state, 23, 49, "F3 Prev Product");
    for (int row = 8; row <= 16; ++row) blank_at(state, row, 2, 43);
    const std::string s = spread_name(state);
    // The headings must stand over the entry fields, which begin at column 8 * k + 5. "Xdb" padded
    // to eight characters from column 13 puts the spread heading at column 21, where the second
    // field begins.
    std::string heads;
    if (u.two_columns)
        heads = "Xdb     " + s;
    else
        heads = state.AnalysisType == 1 ? "Xdb" : s;
    print_at(state, 9, 13, heads);
    print_at(state, 9, 35, "Used");
    print_at(state, 22, 2, "Note: Characteristics used for current");
    print_at(state, 23, 2, "      analysis are marked as Y");
    print_at(state, 13, 49, "Enter values as shown for each");
    print_at(state, 14, 49, "Characteristic of:");
    print_at(state, 17, 49, "(All Studies)");
}

void user_product_display(State& state, const UserEntry& u, int p) {
    const ProductEntry& entry = state.ProductTable[p];
    product_heading(state, p);
    for (int row = 11; row <= 21; ++row) blank_at(state, row, 2, 42);
    for (int c = 1; c <= entry.char_count(); ++c) {
        print_at(
            state, c + 10, 2,
            tvx::format_template("##: \\    \\ ", {static_cast<double>(c), entry.short_name(c)}));
        // Prints where the template above left the cursor: its 11 characters from column 2 end at
        // column 12, so the value begins at column 13, the place of the first entry field.
        state.machine.screen().print(tvx::printed(u.table(state, 1)[p][c][1]));
        if (u.two_columns) print_at(state, c + 10, 21, tvx::printed(state.SpreadTable[p][c][1]));
        print_at(state, c + 10, 36, entry.enabled.substr(static_cast<std::size_t>(c - 1), 1));
    }
}

void clear_entered(State& state, const UserEntry& u) {
    for (int k = 1; k <= u.columns(); ++k) {
        TargetTable& table = u.table(state, k);
        // Clears the shown tables for all products and slots, not just the current product. With a
        // single spread column the nominal Xdb values are untouched.
        for (auto& product : table)
            for (auto& characteristic : product) characteristic.fill(0);
    }
}

void user_entry(State& state) {
    UserEntry u;
    // Only method 2 on the Short Runs and Standardized charts asks for both values. Delta needs
    // Xdb alone, and method 11 the spread alone.
    u.two_columns = state.AnalysisType > 1 && state.TargetMethod == 2;
    user_entry_frame(state, u);
    using namespace pc::key;
    const std::string exit_keys = pc::scan_list({f1, f2, f3, f4, f7});
    int p = 1;
    // Filling the last field does not end the entry: the same product is shown again from its
    // first characteristic. Only F2 and F4 return.
    for (;;) {
        user_product_display(state, u, p);
        const int chars = state.ProductTable[p].char_count();
        // Set when a key has changed the product or the tables. It ends both field loops, so that
        // the outer loop draws the product at p and reads its number of characteristics afresh.
        bool redraw = false;
        for (int c = 1; c <= chars && !redraw; ++c) {
            for (int k = 1; k <= u.columns() && !redraw; ++k) {
                TargetTable& table = u.table(state, k);
                // The field works on a copy of the stored value. Only Enter or Esc writes it back,
                // so text typed before a function key is dropped.
                std::string text = value_digits(table[p][c][1]);
                const char key =
                    scan_of(edit_field(state, c + 10, 8 * k + 5, text, 5, exit_keys, "N"));
                switch (key) {
                    case 0:  // Enter, Esc
                        set_all_slots(state, table, p, c,
                                      static_cast<float>(tvx::entry_value(text)));
                        break;
                    case pc::key::f1:
                        // At the last product p stays as it is, and the same product is redrawn
                        // with the entry back at its first field.
                        if (p < state.ProductCount) ++p;
                        redraw = true;
                        break;
                    case pc::key::f3:
                        if (p > 1) --p;
                        redraw = true;
                        break;
                    case pc::key::f7:
                        clear_entered(state, u);
                        p = 1;
                        redraw = true;
                        break;
                    case pc::key::f2:
                        // Method 0 makes report_sequence skip the chart and return to the menus,
                        // where AnalysisMenus then clears the targets.
                        state.TargetMethod = 0;
                        return;
                    default:  // F4: on to the chart
                        return;
                }
            }
        }
    }
}

// ---- raw data -----------------------------------------------------------------------------

enum class Flow { next, again, restart_product, leave };

struct RawReadings {
    // Readings count from 1, so entry 0 is unused. They are kept as text, which lets a field be
    // shown and edited again just as it was typed.
    std::array<std::string, max_readings + 1> text;
    void reset() {
        for (std::string& t : text) t = "0";
    }
};

int reading_row(int k) {
    // Two readings share a row, the odd one on the left: 1 and 2 are on row 9, 3 and 4 on row 10,
    // and 29 and 30 on row 23.
    return (k - 1) / 2 + 9;
}
int reading_col(int k) {
    return k % 2 == 1 ? 12 : 28;
}

// The count of readings; false when F2 and Y leave the raw data entry.
bool ask_count(State& state, int& g) {
    // Each outer pass clears the readings area and follows an F2 that was answered with N; the
    // inner loop repeats only the count.
    for (;;) {
        for (int row = 9; row <= 23; ++row) blank_at(state, row, 8, 34);
        print_at(state, 7, 3, "# data points:");
        for (;;) {
            std::string text;
            if (number_field_left(state, 7, 19, text, 2)) break;
            g = entered_number(text);
            // At least two readings are needed because raw_data_targets yields no spread from
            // fewer; the upper bound is the size of the readings array.
            if (g >= 2 && g <= max_readings) return true;
        }
        if (ConfirmYesNo(state)) return false;
    }
}

// The g readings; false when F2 ends them.
bool enter_readings(State& state, RawReadings& r, int g) {
    // All g fields are drawn with their starting values first, so the user sees the whole form
    // before editing begins.
    for (int k = 1; k <= g; ++k) {
        print_at(state, reading_row(k), k % 2 == 1 ? 8 : 24,
                 tvx::format_template("##)", {static_cast<double>(k)}));
        print_at(state, reading_row(k), reading_col(k),
                 PadField(r.text[static_cast<std::size_t>(k)], 6));
    }
    using namespace pc::key;
    const std::string exit_keys = pc::scan_list({ctrl_left, ctrl_right, f2});
    int k = 1;
    while (k <= g) {
        // A reference, so a reading stays as typed when the user moves to another field and back.
        std::string& text = r.text[static_cast<std::size_t>(k)];
        const std::string key =
            edit_field(state, reading_row(k), reading_col(k), text, 6, exit_keys, "C");
        // scan_of gives 0 for both Enter and Esc, so Enter has to be recognised by `key` itself.
        // Esc matches no branch and leaves the cursor on the same reading.
        const char s = scan_of(key);
        if (s == pc::key::f2) return false;
        if (s == pc::key::ctrl_left) {
            if (k > 1) --k;
        } else if (s == pc::key::ctrl_right || key == std::string(1, pc::key::enter)) {
            // Going forward from the last reading makes k exceed g and completes the entry, with
            // Ctrl-Right just as with Enter. Fields passed over keep their "0" and count as
            // readings.
            ++k;
        }
    }
    return true;
}

void calculate(State& state, const RawReadings& r, int p, int c, int g) {
    std::vector<float> readings;
    for (int k = 1; k <= g; ++k)
        readings.push_back(
            static_cast<float>(tvx::entry_value(r.text[static_cast<std::size_t>(k)])));
    // The product's sample size selects the row of factors that turns the spread of single
    // readings into an Rbar; the Standardized chart does not use it.
    const RawResult result =
        raw_data_targets(readings, state.AnalysisType, state.ProductTable[p].sample_size);
    set_all_slots(state, state.XdbTable, p, c, result.mean);
    set_all_slots(state, state.SpreadTable, p, c, result.spread);
}

// The result prompt after the readings; returns how the walk goes on.
Flow result_prompt(State& state, RawReadings& r, int p, int c, int g) {
    print_at(state, 21, 49, "F1 Calculate and Advance");
    print_at(state, 23, 49, "F3 Re-Enter Characteristic ");
    Flow flow = Flow::again;
    for (bool waiting = true; waiting;) {
        const char key = scan_of(tvx::WaitKey(state.machine));
        if (key == pc::key::f1) {
            calculate(state, r, p, c, g);
            r.reset();
            flow = Flow::next;
            waiting = false;
        } else if (key == pc::key::f2) {
            // Y gives up these readings and asks for the characteristic again, beginning with its
            // count; N keeps waiting at this prompt with the readings intact.
            waiting = !ConfirmYesNo(state);
            flow = Flow::again;
        } else if (key == pc::key::f3) {
            r.reset();
            flow = p > 1 ? Flow::restart_product : Flow::again;
            waiting = false;
        }
    }
    // The two prompts are removed because F1 and F3 have no effect while a count or readings are
    // being typed.
    blank_at(state, 21, 49, 30);
    blank_at(state, 23, 49, 30);
    return flow;
}

Flow raw_characteristic(State& state, RawReadings& r, int p, int c) {
    const ProductEntry& entry = state.ProductTable[p];
    print_at(state, 17, 49,
             tvx::format_template("Char    : ## \\    \\",
                                  {static_cast<double>(c), entry.short_name(c)}));
    int g = 0;
    if (!ask_count(state, g)) return Flow::leave;
    // Readings left from an earlier attempt must not show up as starting values, so the form is
    // cleared once the new count is known.
    r.reset();
    // F2 among the readings is not confirmed and only starts this characteristic over; the raw
    // data entry as a whole is left from the count question.
    if (!enter_readings(state, r, g)) return Flow::again;
    return result_prompt(state, r, p, c, g);
}

// One product's characteristics; false when the raw data entry is left.
bool raw_product(State& state, RawReadings& r, int p) {
    const ProductEntry& entry = state.ProductTable[p];
    product_heading(state, p);
    int c = 1;
    // A while loop, because the outcome of each characteristic decides whether c advances, stays
    // or returns to 1.
    while (c <= entry.char_count()) {
        if (entry.enabled[static_cast<std::size_t>(c - 1)] != 'Y') {
            ++c;
            continue;
        }
        switch (raw_characteristic(state, r, p, c)) {
            case Flow::leave:
                // Passed up through raw_data_entry, which sets TargetMethod to 0 so that no chart
                // is drawn from partly entered targets.
                return false;
            case Flow::next:
                ++c;
                break;
            case Flow::restart_product:
                c = 1;
                break;
            case Flow::again:
                break;
        }
    }
    return true;
}

void review_product(State& state, int p) {
    const ProductEntry& entry = state.ProductTable[p];
    product_heading(state, p);
    print_at(state, 8, 3, "Characteristic    Xdb        " + spread_name(state));
    // Clears the lines of the product shown before, which may have had more characteristics than
    // this one.
    for (int row = 10; row <= 19; ++row) blank_at(state, row, 2, 46);
    for (int c = 1; c <= entry.char_count(); ++c) {
        print_at(
            state, c + 9, 5,
            tvx::format_template("##:  \\    \\", {static_cast<double>(c), entry.short_name(c)}));
        if (entry.enabled[static_cast<std::size_t>(c - 1)] == 'Y') {
            print_at(state, c + 9, 20, tvx::printed(state.XdbTable[p][c][1]));
            print_at(state, c + 9, 31, tvx::printed(state.SpreadTable[p][c][1]));
        } else {
            print_at(state, c + 9, 21, "Not used");
        }
    }
}

void review(State& state) {
    print_at(state, 21, 49, "F1 Next Product     F4 Chart  ");
    print_at(state, 23, 49, "F3 Prev Product               ");
    int p = 1;
    review_product(state, p);
    for (;;) {
        const char key = scan_of(tvx::WaitKey(state.machine));
        // The bounds are tested before p moves, so it stays between 1 and the product count and a
        // key pressed at either end is ignored.
        if (key == pc::key::f1 && p < state.ProductCount) review_product(state, ++p);
        if (key == pc::key::f3 && p > 1) review_product(state, --p);
        if (key == pc::key::f4) return;
        if (key == pc::key::f2) {
            // An N answer keeps the targets and the review goes on waiting for a key.
            if (ConfirmYesNo(state)) {
                state.TargetMethod = 0;
                return;
            }
        }
    }
}

void review_prompt(State& state) {
    for (int row = 4; row <= 23; ++row) blank_at(state, row, 2, 46);
    for (int row = 15; row <= 17; ++row) blank_at(state, row, 49, 30);
    print_at(state, 21, 49, "F1 Review Raw Data Results");
    print_at(state, 23, 49, "F4 Chart       ");
    for (;;) {
        const char key = scan_of(tvx::WaitKey(state.machine));
        if (key == pc::key::f1) return review(state);
        if (key == pc::key::f2) {
            // F2 leaves at once here, whereas the review screen asks for confirmation first.
            state.TargetMethod = 0;
            return;
        }
        if (key == pc::key::f4) return;
    }
}

void raw_data_entry(State& state) {
    for (int row = 3; row <= 23; ++row) blank_at(state, row, 2, 46);
    print_at(state, 2, 2,
             state.AnalysisType == 2 ? "* Short Runs Chart (Variation Different)"
                                     : "* Standardized Chart (Samp Size Different)");
    print_at(state, 4, 2, " Enter up to 30 data points to determine");
    print_at(state, 5, 2, " Xdb & " + spread_name(state));
    print_at(state, 22, 49, "F2 Exit");
    // One set of readings serves all products in turn. Only the computed targets are kept, so
    // typed readings are gone once their characteristic has been calculated.
    RawReadings readings;
    readings.reset();
    for (int p = 1; p <= state.ProductCount; ++p) {
        if (!raw_product(state, readings, p)) {
            state.TargetMethod = 0;
            return;
        }
    }
    review_prompt(state);
}

}  // namespace

void EnterTargets(State& state) {
    // Delta with method 3 and the other charts with method 3 enter nothing here, because their
    // values come from the data set when the chart points are built.
    const int type = state.AnalysisType, method = state.TargetMethod;
    if (type == 1) {
        if (method == 1) nominal_fill(state);
        if (method == 2) user_entry(state);
        return;
    }
    if (type != 2 && type != 3) return;
    if (method == 2) user_entry(state);
    if (method == 4) raw_data_entry(state);
    if (method == 11) {
        // The nominal Xdb values are stored first; user_entry then shows one column, the spread,
        // and leaves them alone.
        nominal_fill(state);
        user_entry(state);
    }
    if (method == 12) nominal_fill(state);
}

float D2Star(int g, int n) {
    static constexpr float table[5][6] = {
        {1.20f, 1.16f, 1.15f, 1.14f, 1.14f, 1.128f},  // n = 2
        {1.80f, 1.74f, 1.72f, 1.72f, 1.71f, 1.693f},  // n = 3
        {2.19f, 2.12f, 2.10f, 2.09f, 2.08f, 2.059f},  // n = 4
        {2.47f, 2.39f, 2.37f, 2.36f, 2.35f, 2.326f},  // n = 5
        {2.70f, 2.60f, 2.58f, 2.57f, 2.56f, 2.534f},  // n = 6
    };
    // Individual readings have no row: their spread is the moving range of two readings.
    if (n < 2) return 1.128f;
    // The column follows the number of readings: up to 9, 10 to 14, 15 to 19, 20 to 24, 25 to 29,
    // and from 30 on the last one. Twelve readings with n = 5 take column 1 of the fourth row,
    // 2.39.
    int column = 5;
    if (g <= 9)
        column = 0;
    else if (g < 15)
        column = 1;
    else if (g < 20)
        column = 2;
    else if (g < 25)
        column = 3;
    else if (g < 30)
        column = 4;
    // The first row belongs to n = 2, hence the subtraction; sample sizes above 6 use the row for
    // 6.
    return table[std::min(n, 6) - 2][column];
}

RawResult raw_data_targets(const std::vector<float>& readings, int analysis_type, int sample_size) {
    RawResult result;
    const int g = static_cast<int>(readings.size());
    // Fewer than two readings return mean 0 and spread 0, which also keeps the division by g - 1
    // below from dividing by zero.
    if (g < 2) return result;
    float sum = 0;
    for (float x : readings) sum += x;
    result.mean = sum / static_cast<float>(g);
    float squares = 0;
    for (float x : readings) squares += (x - result.mean) * (x - result.mean);
    const float s = std::pow(squares / static_cast<float>(g - 1), 0.5f);
    // s is the sample standard deviation. The Standardized chart corrects it by c4; otherwise d2*
    // converts it into the average range expected in samples of the product's size. Readings 2, 4,
    // 6 have mean 4 and s = 2, so with n = 5 the Rbar is 2.47 * 2 = 4.94.
    result.spread = analysis_type == 3 ? s / C4(g) : D2Star(g, sample_size) * s;
    return result;
}

}  // namespace shortrun
