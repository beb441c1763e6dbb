// The graph screen: the paper, then for every chosen study its estimation, points, legend and
// fitted line, then the theoretical line; F3 prints the screen, F2 goes back to the set-up.
#include <string>

#include "lifeplot.h"
#include "pc/machine.h"
#include "sheet.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"
#include "tvx/weibull_estimation.h"

namespace lifeplot {

namespace {

// One file number is enough, because read_study closes its study before the next one is opened.
constexpr int study_file = 1;

// Locks the folder, opens the study, counts its records, then lets decode_plotted_study fetch what
// it needs through the callback. Each disk access is a guarded step of its own, so the trap
// decides about it separately.
tvx::StudyData read_study(State& s, int part, int study) {
    const std::string name = tvx::study_file_name(s.config.DataPath, part, study);
    pc::Disk& disk = s.machine.disk();
    // No change lands half-way under the reads of the study's records.
    pc::FolderLock reading;
    // The lock is assigned to a variable outside the lambda, so it outlives this step and is held
    // until the function returns, after the file is closed.
    s.trap.step(Step::lock_study,
                [&] { reading = disk.lock_folder(s.config.DataPath, pc::LockKind::shared); });
    s.trap.step(Step::open_study,
                [&] { disk.open_random_for_reading(study_file, name, tvx::study_record_length); });
    // Handed to the decoder, which asks for records by number; the file must therefore stay open
    // until decoding is done.
    const auto record = [&](long n) {
        tvx::Bytes bytes;
        s.trap.step(Step::read_study, [&] { bytes = disk.random(study_file).read(n); });
        return bytes;
    };
    long records = 0;
    s.trap.step(Step::read_study, [&] { records = disk.random(study_file).record_count(); });
    tvx::StudyData data = tvx::decode_plotted_study(s.layout, record, s.setup.MinimumLife, records);
    s.trap.step(Step::close_study, [&] { disk.close(study_file); });
    return data;
}

// False when a study holds a value not above the minimum life (the message was shown).
bool draw_studies(State& s, const Sheet& sheet) {
    pc::Screen& screen = s.machine.screen();
    // Counts plots across all parts, not within one: two parts with 2 and 1 studies give plots 1,
    // 2 and 3.
    int plot = 0;
    for (const PartChoice& part : s.parts) {
        for (int position : part.StudyChoice) {
            const tvx::Estimate e =
                tvx::estimate(read_study(s, part.position, position), s.setup.MinimumLife);
            // Checked before anything of this study is drawn. Clearing the screen also removes the
            // studies drawn before it, and false makes graph_screen return at once.
            if (e.below_minimum) {
                tvx::print_at(
                    s.machine.screen(), 25, 1,
                    "MINIMUM LIFE LARGER THAN SMALLEST TEST VALUE PRESS ANY KEY TO EXIT.");
                tvx::WaitKey(s.machine);
                screen.cls();
                return false;
            }
            ++plot;
            draw_points(screen, sheet, plot, e);
            draw_legend(screen, sheet, plot, part.PartNumber, position);
            // A study without a fitted line still gets its points and its legend.
            if (e.has_line) draw_line(screen, sheet, e.a, e.b);
        }
    }
    return true;
}

void draw_theoretical_line(State& s, const Sheet& sheet) {
    const PlotSetup& setup = s.setup;
    float a = 0, b = 0;
    if (setup.TheoreticalLine != 'Y') return;
    // a and b are filled in by this call; when it returns false there is no line to draw and the
    // sheet stays as it is.
    if (!tvx::theoretical_line(setup.TheoSlope, setup.TheoCharLife, setup.MinimumLife, a, b))
        return;
    draw_line(s.machine.screen(), sheet, a, b);
}

void print(State& s) {
    // Blanks columns 8 to 42 of row 3, where the key prompt stands, so that it is not printed with
    // the graph. The loop in graph_screen writes the prompt again afterwards.
    tvx::print_at(s.machine.screen(), 3, 8, std::string(35, ' '));
    s.trap.step(Step::print_screen, [&] { s.machine.printer().print_screen(s.machine.screen()); });
    s.trap.step(Step::print_control, [&] { s.machine.printer().send("\x12\r\n"); });
}

}  // namespace

void graph_screen(State& state) {
    pc::Screen& screen = state.machine.screen();
    // The mode must be set before the sheet is made, since make_sheet works from the cell size
    // that the screen reports in that mode.
    screen.set_mode(tvx::graph_mode(state.config.display()));
    const Sheet sheet = make_sheet(screen.info().cell_w, screen.info().cell_h,
                                   state.setup.ScaleExponent, state.setup.DecadeCount);
    draw_paper(screen, sheet, state.setup.UnitsText);
    if (!draw_studies(state, sheet)) return;
    draw_theoretical_line(state, sheet);
    for (;;) {
        tvx::print_at(state.machine.screen(), 3, 10, "EXIT F2     PRINT F3");
        int key = 0;
        while (key != pc::key::f2 && key != pc::key::f3) key = tvx::WaitExtendedKey(state.machine);
        if (key == pc::key::f2) return;
        print(state);
    }
}

}  // namespace lifeplot
