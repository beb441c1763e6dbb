// Start-up of SHORTRUN (error trap, "SP.DAT", lock keys, volume A, screen mode), its main loop
// over the selection screens and the reports, and the hand-over to KX-MAN.
#include "chart.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/journal.h"
#include "tvx/quality_db.h"

namespace shortrun {

// The trap is handed four members of this State. Members are constructed in the order the class
// declares them, so those four must stay declared ahead of the trap.
State::State(pc::Machine& m)
    : machine(m), trap(m, ErrorContext, ErrorAction, display, ColourScheme) {}

namespace {

void read_setup(State& state) {
    state.ErrorContext = 2;
    state.trap.step(Step::read_setup, [&] {
        // The whole file is read before the first setting is assigned, so a read that throws
        // leaves all three settings as they were.
        tvx::SetupFile setup = tvx::read_sp_dat(state.machine.disk());
        state.DataPath = setup.DataPath;
        state.DisplayType = setup.DisplayType;
        state.ColourScheme = setup.ColourScheme;
    });
    state.display = tvx::decode_display(state.DisplayType);
    state.ErrorContext = 0;
}

// A directory that exists already makes the step fail; ErrorContext 1 lets the trap go on.
void make_dir(State& state, Step step, const std::string& path) {
    state.ErrorContext = 1;
    state.trap.step(step, [&] { state.machine.disk().make_dir(path); });
    state.ErrorContext = 0;
}

}  // namespace

tvx::QualityPaths quality_paths(const State& state) {
    tvx::QualityPaths paths;
    paths.DataPath = state.DataPath;
    paths.DatabaseKind = state.DatabaseKind;
    paths.Volume = state.Volume.empty() ? 'A' : state.Volume[0];
    return paths;
}

void prepare_volume(State& state) {
    const tvx::QualityPaths paths = quality_paths(state);
    make_dir(state, Step::make_kind_dir, paths.kind_directory());
    make_dir(state, Step::make_volume_dir, paths.volume_directory());
    // The roll-back runs before the label is read, so the label does not come from a half-made
    // change.
    state.trap.step(Step::roll_back,
                    [&] { tvx::roll_back(state.machine.disk(), paths.database_folder()); });
    file_step(state, Step::read_volume_label, label_file_number, [&] {
        state.VolumeLabel = tvx::read_volume_label(state.machine.disk(), label_file_number, paths);
    });
}

int run(pc::Machine& machine) {
    State state(machine);
    read_setup(state);
    machine.keyboard().set_locks(pc::LockState{0});
    state.DatabaseKind = "CTL";
    // Volume is still empty here, so the size test alone selects "A"; tested first, it also keeps
    // the letter comparisons away from an empty string.
    if (state.Volume.size() != 1 || state.Volume[0] < 'A' || state.Volume[0] > 'J')
        state.Volume = "A";
    prepare_volume(state);
    machine.screen().set_mode(tvx::text_mode(state.display));
    machine.screen().cls();
    state.ScreenKey = ScreenExit::clear;
    main_loop(state);
    start_manager(state);
}

void main_loop(State& state) {
    // The order of the tests matters: the characteristic and study screens can turn ScreenKey into
    // `reports`, and the last test then starts the reports in the same pass, without showing the
    // product selection again.
    while (state.ScreenKey != ScreenExit::leave) {
        SelectProducts(state);
        if (state.ScreenKey == ScreenExit::characteristics) {
            if (state.ProductCount > 0) SelectCharacteristics(state);
            // Any other way out of the characteristics becomes `none`, so leaving that screen
            // returns to the product selection and cannot end this loop.
            if (state.ScreenKey != ScreenExit::reports) state.ScreenKey = ScreenExit::none;
        }
        if (state.ScreenKey == ScreenExit::studies && state.ProductCount > 0) {
            SelectStudies(state);
            if (state.StudyExit == ScreenExit::reports) state.ScreenKey = ScreenExit::reports;
        }
        if (state.ScreenKey == ScreenExit::reports && state.ProductCount > 0)
            report_sequence(state);
    }
}

void report_sequence(State& state) {
    PrepareProducts(state);
    // The loop ends only when both numbers are 0, which F2 in the type menu brings about. F2
    // during target entry clears TargetMethod alone, so the next pass opens the target menu of the
    // same chart type.
    do {
        AnalysisMenus(state);
        EnterTargets(state);
        if (state.TargetMethod > 0) {
            BuildChartPoints(state);
            if (state.TargetMethod > 0) {
                ComputeLimits(state);
                ChartScreen(state);
            }
        }
    } while (state.AnalysisType != 0 || state.TargetMethod != 0);
}

void start_manager(State& state) {
    state.trap.step(Step::start_manager, [&] { state.machine.start_fresh("KX-MAN"); });
    throw pc::ProgramExit{1};  // only reached if the trap let the failed start go on
}

}  // namespace shortrun
