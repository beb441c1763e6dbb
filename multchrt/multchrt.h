// MULTCHRT: the recent history of one study of one product as control charts, four
// characteristics at a time. It is started chained with the hand-off block filled; the user
// pages through the characteristics four at a time (keys 1 and 2), switches all four panels
// between X-bar/R charts and capability summaries (3), enlarges one chart into the zone view
// (4, then 1 to 4; 5 back), prints the screen (P) and leaves (6), handing over by ReturnCode.
//
// The program installs no error trap: a failing file operation or a start that fails ends it
// with the platform's own report.
#pragma once

#include <array>
#include <string>

#include "tvx/control_chart.h"
#include "tvx/display.h"
#include "tvx/handoff.h"

namespace pc {
class Machine;
class Screen;
}  // namespace pc

namespace multchrt {

inline constexpr int slot_count = 4;
inline constexpr int characteristic_file = 1;
inline constexpr int study_file = 1;
inline constexpr int handed_characteristic_file = 2;  // left open for KX-OPER

enum class View { xr, cp };
// What the last key asked for.
enum class Action { init, next, prev, change, zoom, nil, not_available, exit };

// ChartSlot: one panel of the four-chart view.
struct ChartSlot {
    int char_number = 0;  // may exceed CharCount
    View view = View::xr;
    tvx::ChartDefinition definition;  // name "N/A" when there is no such characteristic
    tvx::ChartSeries series;          // count, sum, squared deviations, points and spreads
    bool not_available() const { return definition.name.compare(0, 3, "N/A") == 0; }
};

struct State {
    explicit State(pc::Machine& m) : machine(m) {}
    pc::Machine& machine;
    tvx::HandOffBlock block;  // as received, changed as the program goes
    tvx::Display display = tvx::Display::monochrome;
    tvx::CellSize cell{9, 14};
    std::array<ChartSlot, slot_count> slots;
    Action action = Action::init;
    int zoom_slot = 1;
    int saved_char_number = 0;
    // The product record copied at start; only the sample size is used afterwards.
    int item_number = 0;
    int sample_size = 0;
    std::string product_text, library_flag1, library_flag2;
};

// The program body for pc::run.
int run(pc::Machine& machine);

// The database paths of the block's kind, volume and data path.
tvx::QualityPaths quality_paths(const State& state);
// The four slots after an action.
void SlotAction(State& state, Action action);
// Slot definitions from the characteristic file; the window of samples from the study file.
void LoadSlotDefinitions(State& state);
void LoadWindow(State& state);
// Writes the menu of the current view, waits for keys until one asks for something.
void MenuAndKey(State& state);

void DrawFourCharts(State& state);
void DrawZoneChart(State& state, int slot);
// The capability summary of one panel: the picture in chart area 3 and the figures.
void CapabilityPanel(pc::Screen& screen, tvx::CellSize cell, float LS, float US, float mean,
                     float sigma, int slot, const std::string& name, const std::string& tmpl);

// The shared pieces of the drawing screens.
void ChartArea(pc::Screen& screen, tvx::CellSize cell, int slot, int area);
// The point marker: a 3 x 3 square around the last point, in `colour`.
void marker(pc::Screen& screen, double x, double y, int colour);
// A value on a chart whose lower limit is at 0 and upper limit at 1; beyond a limit it is put
// at `below` or `above`. Limits that coincide put a value between them on 0.5.
double normalised(float value, float lower, float upper, double below, double above);
// The panel's text column: 3, 22, 41, 60.
int panel_column(int slot);
// The no-report notice of a slot, at `col` (the four-chart view's panel column + 3).
void no_report_notice(pc::Screen& screen, int col);

// Product figures the slots rely on: 1 to 10 characteristics of a product numbered from 1,
// sample size 1 to 6, a study numbered from 1; a block with other values shows no report in
// any slot, and no file is opened for it.
int usable_char_count(const tvx::HandOffBlock& block);
bool usable_sample_size(int sample_size);

}  // namespace multchrt
