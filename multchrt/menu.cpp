// The menu of the current view and its keys. Keys are taken as they come (not upper-cased);
// a key that asks for nothing is ignored and the next one is awaited, the menu not redrawn.
#include <string>

#include "multchrt.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/print_at.h"

namespace multchrt {
namespace {

// Slots are numbered from 1 to 4 but stored from index 0. The reference points into the state and
// holds only while that slot's name is unchanged.
const std::string& name_of(const State& s, int slot) {
    return s.slots[static_cast<std::size_t>(slot - 1)].definition.name;
}

std::string slot_names(const State& s, const char* tmpl) {
    return tvx::format_template(tmpl, {name_of(s, 1), name_of(s, 2), name_of(s, 3), name_of(s, 4)});
}

constexpr const char* long_names =
    "<1>  \\         \\   <2>  \\         \\   <3>  \\         \\   <4>  \\         \\";
constexpr const char* long_exits = "<5>  Multi Chart   <6>  Exit          <P>  Print           ";

// The layout depends on the mode and on the last action. Right after key 4 the action is still
// zoom and the four charts are on the screen, so the names replace their menu in rows 23 and 24.
// Once a chart was chosen the action is nil, and the menu goes to rows 24 and 25 of the zone view,
// with shorter names for cells 8 wide.
void write_menu(State& s) {
    pc::Screen& screen = s.machine.screen();
    if (s.block.ChartMode == "MULTI") {
        tvx::print_at(screen, 23, 3,
                      "<1>  Next          <2>  Previous      <3>  XR / Cap.     <4>  Zoom");
        tvx::print_at(screen, 24, 3,
                      "<5>  N/A           <6>  Exit          <P>  Print              ");
    } else if (s.action == Action::zoom) {
        tvx::print_at(screen, 23, 3, slot_names(s, long_names));
        tvx::print_at(screen, 24, 3, long_exits);
    } else if (s.cell.width == 8) {
        tvx::print_at(screen, 24, 2,
                      slot_names(s, "1.\\    \\  2.\\    \\  3.\\    \\  4.\\    \\"));
        tvx::print_at(screen, 25, 2, "<5> Multi  <6> Exit    <P> Print ");
    } else {
        tvx::print_at(screen, 24, 3, slot_names(s, long_names));
        tvx::print_at(screen, 25, 3, long_exits);
    }
}

Action four_chart_key(State& s, const std::string& key) {
    if (key == "1") return Action::next;
    if (key == "2") return Action::prev;
    if (key == "3") return Action::change;
    if (key == "4") {
        // Changing ChartMode makes the next pass a zoom pass; which chart to enlarge is asked only
        // there.
        s.block.ChartMode = "ZOOM";
        return Action::zoom;
    }
    if (key == "6") return Action::exit;
    return Action::not_available;
}

Action zoom_key(State& s, const std::string& key) {
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
        const int slot = key[0] - '0';
        // A slot without a characteristic is refused, so zoom_slot keeps the last usable choice.
        if (s.slots[static_cast<std::size_t>(slot - 1)].not_available())
            return Action::not_available;
        s.zoom_slot = slot;
        // ChartMode is still ZOOM here, which makes zoom_pass draw the chosen slot.
        return Action::nil;
    }
    if (key == "5") {
        s.block.ChartMode = "MULTI";
        return Action::nil;
    }
    if (key == "6") return Action::exit;
    return Action::not_available;
}

}  // namespace

// Leaves the chosen action in state.action for the caller. not_available keeps the loop waiting,
// and printing sets it too, so the user can go on with the same screen after a print.
void MenuAndKey(State& state) {
    write_menu(state);
    do {
        const std::string key = state.machine.keyboard().wait();
        if (key == "P" || key == "p") {
            state.machine.printer().print_screen(state.machine.screen());
            state.action = Action::not_available;
        } else if (state.block.ChartMode == "MULTI") {
            state.action = four_chart_key(state, key);
        } else {
            state.action = zoom_key(state, key);
        }
    } while (state.action == Action::not_available);
}

}  // namespace multchrt
