// The set-up screen: six items taken in order on the first pass, then the edit phase, where an
// item number picks the item to enter again and F1 accepts the set-up.
#include <array>
#include <cmath>
#include <string>

#include "lifeplot.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifeplot {

namespace {

// Steps 1 to 6 are the items themselves; this next number stands for the item number prompt, and 0
// ends the loop in setup_screen.
constexpr int item_prompt = 7;
constexpr int accepted = 0;  // F1 in edit mode

const char* const item_texts[6] = {
    "1) No. WEIBULL PLOTS (1-5)",
    "2) UNITS",
    "3) MINIMUM LIFE",
    "4) X-AXIS SCALE START",
    "5) No. DECADES ON X-AXIS (1-5)",
    "6) INCLUDE THEORETICAL WEIBULL LINE (Y/N)",
};

struct Field {
    int row, col, width;
};
// Indexed by item - 1; rows 11 to 16 match the rows on which build_screen prints the item texts.
constexpr std::array<Field, 6> item_fields{
    {{11, 35, 1}, {12, 15, 10}, {13, 22, 7}, {14, 28, 7}, {15, 37, 1}, {16, 47, 1}}};

// Lives for one visit to the screen. edit_mode turns true once and stays so, and a new visit
// begins with the first pass again, while the values in state.setup remain from before.
struct SetupPass {
    State& state;
    bool edit_mode = false;
};

enum class Entry { text, accept, repeat };

// One bar entry with the screen's function keys: F1 accepts in edit mode, F2 leaves to
// LIFEMENU, any other extended key offers the field again.
Entry take(SetupPass& p, Field f, std::string& text) {
    const tvx::BarResult r = tvx::BarEntry(p.state.machine, f.row, f.col, f.width);
    if (!r.KeyExit) {
        text = r.EntryText;
        return Entry::text;
    }
    // On the first pass F1 only repeats the field, so the set-up cannot be accepted before all six
    // items have been taken.
    if (r.KeyCode == pc::key::f1 && p.edit_mode) return Entry::accept;
    // start_menu does not return, so the line below is reached only by other keys.
    if (r.KeyCode == pc::key::f2) start_menu(p.state);
    return Entry::repeat;
}

float value_of(const std::string& text) {
    return static_cast<float>(tvx::entry_value(text));
}

// Twenty blanks cover both lines of the message, the longer being 16 characters.
void clear_scale_message(SetupPass& p) {
    tvx::print_at(p.state.machine.screen(), 11, 58, std::string(20, ' '));
    tvx::print_at(p.state.machine.screen(), 12, 58, std::string(20, ' '));
}

void show_scale_message(SetupPass& p) {
    tvx::print_at(p.state.machine.screen(), 11, 58, "HORIZONTAL SCALE");
    tvx::print_at(p.state.machine.screen(), 12, 58, "TOO LARGE");
}

// Switches to edit mode and prints its instructions. It returns item_prompt so that callers can
// pass the result on as the next step; it may run again when item 6 is answered N during editing,
// which only prints the same texts.
int edit_phase(SetupPass& p) {
    p.edit_mode = true;
    tvx::print_at(p.state.machine.screen(), 18, 55, std::string(20, ' '));
    tvx::print_at(p.state.machine.screen(), 19, 55, std::string(20, ' '));
    tvx::print_at(p.state.machine.screen(), 9, 3, std::string(25, ' '));
    tvx::print_at(p.state.machine.screen(), 17, 55, std::string("F1") + '\xDB' + " IF INFO. IS OK");
    tvx::print_at(p.state.machine.screen(), 19, 55, "TO CHANGE INFO.");
    tvx::print_at(p.state.machine.screen(), 20, 55, "ENTER ITEM No.");
    tvx::print_at(p.state.machine.screen(), 21, 55, "ENTER NEW INFO.");
    tvx::print_at(p.state.machine.screen(), 15, 62, "EDITING");
    return item_prompt;
}

// The first pass walks from item to item; in edit mode each changed item leads back to the prompt.
int after_item(const SetupPass& p, int item) {
    return p.edit_mode ? item_prompt : item + 1;
}

// The slope and characteristic life of the theoretical line, asked after "Y".
int theoretical_values(SetupPass& p) {
    PlotSetup& setup = p.state.setup;
    tvx::print_at(p.state.machine.screen(), 17, 8, "ENTER SLOPE");
    tvx::print_at(p.state.machine.screen(), 18, 8, "ENTER CHARACTERISTIC LIFE");
    std::string text;
    Entry e = take(p, {17, 21, 5}, text);
    // accept can come only in edit mode; any other key that is not text returns 6, which asks the
    // Y/N question again.
    if (e != Entry::text) return e == Entry::accept ? accepted : 6;
    setup.TheoSlope = value_of(text);
    e = take(p, {18, 37, 7}, text);
    if (e != Entry::text) return e == Entry::accept ? accepted : 6;
    setup.TheoCharLife = value_of(text);
    // Item 6 is the last of the first pass, so completing it there starts the edit phase.
    return p.edit_mode ? item_prompt : edit_phase(p);
}

int theoretical_item(SetupPass& p, const std::string& text) {
    if (text == "N") {
        p.state.setup.TheoreticalLine = 'N';
        // Removes the prompts and values of an earlier Y: the blanks reach columns 27 and 43, past
        // the slope field (21 to 25) and up to the end of the life field (37 to 43).
        tvx::print_at(p.state.machine.screen(), 17, 8, std::string(20, ' '));
        tvx::print_at(p.state.machine.screen(), 18, 8, std::string(36, ' '));
        return edit_phase(p);
    }
    // Only the exact texts "N" and "Y" count; anything else repeats the item.
    if (text != "Y") return 6;
    p.state.setup.TheoreticalLine = 'Y';
    return theoretical_values(p);
}

// Takes item `item` once; returns the item to take next (the same one to repeat it).
int take_item(SetupPass& p, int item) {
    std::string text;
    const Entry e = take(p, item_fields[static_cast<std::size_t>(item - 1)], text);
    if (e == Entry::accept) return accepted;
    if (e == Entry::repeat) return item;
    PlotSetup& setup = p.state.setup;
    const float v = value_of(text);
    switch (item) {
        case 1:
            // Written as a negated range so that a NaN is refused too; the old value stays until a
            // new one passes.
            if (!(v >= 1 && v <= 5)) return item;
            setup.PlotCount = v;
            break;
        case 2:
            setup.UnitsText = text;
            break;
        case 3:
            if (!(v >= 0)) return item;
            setup.MinimumLife = v;
            break;
        case 4: {
            float start = 0;
            int exponent = 0;
            if (!scale_start_of(v, start, exponent)) return item;
            // In edit mode a new start must still fit the decades already set.
            if (p.edit_mode) {
                clear_scale_message(p);
                // The first pass skips this test because item 5 follows and checks start and
                // decades together. With 5 decades set, a start of 1000 reaches 3 + 5 = 8 and
                // fits; 10000 reaches 9 and is refused, leaving the old start in force.
                if (!scale_end_fits(exponent, setup.DecadeCount)) {
                    show_scale_message(p);
                    return item;
                }
            }
            setup.ScaleStart = start;
            setup.ScaleExponent = exponent;
            break;
        }
        case 5:
            // Cleared before the range test, so an old message also goes when the new value is
            // refused for its range.
            clear_scale_message(p);
            if (!(v >= 1 && v <= 5)) return item;
            if (!scale_end_fits(setup.ScaleExponent, v)) {
                show_scale_message(p);
                return item;
            }
            setup.DecadeCount = v;
            break;
        case 6:
            // Item 6 picks its own next step, since its answer may call for two more fields or
            // start the edit phase.
            return theoretical_item(p, text);
    }
    return after_item(p, item);
}

int item_number_prompt(SetupPass& p) {
    std::string text;
    const Entry e = take(p, {20, 72, 1}, text);
    if (e == Entry::accept) return accepted;
    if (e == Entry::repeat) return item_prompt;
    // Rounded before the range test; a number outside 1 to 6 asks for the item number again.
    const long n = tvx::round_half_even(tvx::entry_value(text));
    return n >= 1 && n <= 6 ? static_cast<int>(n) : item_prompt;
}

void build_screen(State& s) {
    pc::Screen& screen = s.machine.screen();
    // run returns to this screen after the later ones, so the text mode is set on each visit
    // before anything is printed.
    screen.set_mode(pc::Mode::text80);
    tvx::prepare_screen(s.machine, s.config.display());
    tvx::ScreenFrame(screen, 1, s.config.HeadingText);
    tvx::print_at(s.machine.screen(), 6, 5, "MULTIPLE WEIBULL ANALYSIS ON ONE GRAPH");
    for (int i = 0; i < 6; ++i) tvx::print_at(s.machine.screen(), 11 + i, 5, item_texts[i]);
}

}  // namespace

// A small state machine: each step returns the number of the next one, and accepted ends it. F2
// does not return through this loop but leaves by way of start_menu.
void setup_screen(State& state) {
    build_screen(state);
    SetupPass pass{state};
    int item = 1;
    while (item != accepted) {
        item = item == item_prompt ? item_number_prompt(pass) : take_item(pass, item);
    }
}

bool scale_start_of(float value, float& scale_start, int& exponent) {
    // The negated comparison also turns away a NaN.
    if (!(value >= 0.00001f)) return false;
    static const std::array<float, 13> powers{1e7f, 1e6f,  1e5f,  1e4f,  1e3f,  1e2f, 1e1f,
                                              1e0f, 1e-1f, 1e-2f, 1e-3f, 1e-4f, 1e-5f};
    // Compares with float literals instead of taking a logarithm, so an entry of exactly 1000
    // cannot slip to the decade below through rounding. 350 first meets 1e2 at index 5, giving a
    // start of 100 and an exponent of 7 - 5 = 2.
    for (std::size_t i = 0; i < powers.size(); ++i) {
        if (powers[i] <= value) {
            scale_start = powers[i];
            exponent = 7 - static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool scale_end_fits(int exponent, float decades) {
    return static_cast<double>(exponent) + static_cast<double>(decades) <= 8.0;
}

}  // namespace lifeplot
