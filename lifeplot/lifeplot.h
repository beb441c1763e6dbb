// LIFEPLOT: up to five Weibull plots and an optional theoretical Weibull line on one sheet of
// probability paper. Its screens follow one another in a fixed chain: the set-up screen (six
// items), the part selection and the study selection, then the graph; F2 goes one step back,
// and from the set-up screen to LIFEMENU.
#pragma once

#include <string>
#include <vector>

#include "tvx/trap.h"
#include "tvx/wbl_cnf.h"
#include "tvx/weibull_db.h"

namespace pc {
class Machine;
}

namespace lifeplot {

// The guarded steps; the identifier is printed where the fatal line shows the source line.
enum class Step {
    read_config = 1020,
    roll_back = 1030,
    start_menu = 1300,
    open_library = 2040,
    read_library = 2050,
    close_library = 2090,
    lock_study = 3005,  // the database's lock, shared, while a study is read
    open_study = 3010,
    read_study = 3020,
    close_study = 3030,
    print_screen = 4110,
    print_control = 4120,
};

struct PlotSetup {
    float PlotCount = 1;
    std::string UnitsText;
    float MinimumLife = 0;
    float ScaleStart = 1;
    int ScaleExponent = 0;  // ScaleStart = 10^ScaleExponent
    float DecadeCount = 1;
    char TheoreticalLine = 'N';
    float TheoSlope = 0;
    float TheoCharLife = 0;
};

struct PartChoice {
    int position = 0;
    std::string PartNumber;  // 16, as stored
    std::string CharTested;  // 10, as stored
    std::vector<int> StudyChoice;
};

struct State {
    explicit State(pc::Machine& m) : machine(m), trap(m) {}
    pc::Machine& machine;
    tvx::LifeTrap trap;
    tvx::WeibullConfig config;
    PlotSetup setup;
    tvx::Layout layout = tvx::Layout::older;
    std::vector<PartChoice> parts;
};

// The program body for pc::run.
int run(pc::Machine& machine);

// The set-up screen; returns when F1 accepts the set-up (F2 starts LIFEMENU).
void setup_screen(State& state);
// Part and study selection; false when F2 leads back to the set-up screen.
bool selection_screens(State& state);
// Draws the graph and takes F2 / F3; returns for the set-up screen.
void graph_screen(State& state);

[[noreturn]] void start_menu(State& state);

// Pure rules of the set-up and the selection.
// Item 4: the largest 10^k, k from 7 down to -5, not above the value; false below 0.00001.
bool scale_start_of(float value, float& scale_start, int& exponent);
// ScaleEnd = 10^(exponent + decades) stays within 10^8.
bool scale_end_fits(int exponent, float decades);
// PlotCount rounded (halves to even), less one for the theoretical line.
int max_parts(float plot_count, char theoretical_line);
// The count fields compare the value as read; only its whole part is asked for.
bool count_accepted(float value, int most);
int count_asked(float value);
int remaining_after(int remaining, float count);

}  // namespace lifeplot
