// The chart step of the reports over the program state: the chart points read from the study
// files, the control limits, and the chart screen's command loop with printing.
#include "chart.h"

#include <algorithm>

#include "chart_drawing.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "statistics.h"
#include "tvx/display.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace shortrun {

namespace {

Method method_of(const State& state) {
    return {state.AnalysisType, state.TargetMethod, state.mvg()};
}

// The study files of the selection, opened as the selection screens open them: a study whose
// file does not exist has no samples and nothing is created.
class StateStudies : public StudySource {
  public:
    explicit StateStudies(State& state) : state_(state) {}

    long open(const ProductEntry& product, int study) override {
        const std::string path = quality_paths(state_).study_file(product.item, study);
        const int length = tvx::quality_study_record_length(product.char_count());
        long count = 0;
        file_step(state_, Step::open_chart_study, study_file_number, [&] {
            open_ = open_existing(state_, study_file_number, path, length);
            count = open_ ? tvx::sample_count(disk().random(study_file_number)) : 0;
        });
        return count;
    }
    tvx::SampleRecord read(long sample, int char_count, int sample_size) override {
        tvx::SampleRecord record;
        file_step(state_, Step::read_chart_sample, study_file_number, [&] {
            record =
                tvx::read_sample(disk().random(study_file_number), sample, char_count, sample_size);
        });
        return record;
    }
    void close() override {
        if (!open_) return;
        state_.trap.step(Step::close_chart_study, [&] { disk().close(study_file_number); });
        open_ = false;
    }

  private:
    State& state_;
    bool open_ = false;
    pc::Disk& disk() { return state_.machine.disk(); }
};

ChartView view_of(const State& state) {
    return {state.AnalysisType, state.mvg(), state.ProductTable, state.ProductCount,
            state.ChartPoints};
}

void print_chart(State& state) {
    pc::Machine& m = state.machine;
    state.trap.step(Step::print_chart, [&] { m.printer().print_screen(m.screen()); });
    state.trap.step(Step::print_form_feed, [&] { m.printer().send("\x0c"); });
}

void key_summary(State& state) {
    pc::Screen& screen = state.machine.screen();
    const pc::PixelBlock saved = show_key_summary(screen);
    tvx::WaitKey(state.machine);
    hide_key_summary(screen, saved);
}

ChartCommand ReadChartCommand(State& state) {
    for (;;) {
        const ChartCommand command = chart_command(tvx::WaitKey(state.machine));
        if (command != ChartCommand::none) return command;
    }
}

}  // namespace

void BuildChartPoints(State& state) {
    // No change lands half-way under the reads of the studies' samples.
    pc::FolderLock reading;
    state.trap.step(Step::lock_chart_studies, [&] {
        reading = state.machine.disk().lock_folder(quality_paths(state).database_folder(),
                                                   pc::LockKind::shared);
    });
    StateStudies studies(state);
    shortrun::BuildChartPoints(method_of(state),
                               {state.ProductCount, state.ProductTable, state.StudyNumbers,
                                state.XdbTable, state.SpreadTable},
                               studies, state.ChartPoints, state.chart);
}

void ComputeLimits(State& state) {
    shortrun::ComputeLimits(method_of(state), state.ChartPoints, state.ProductTable[1].sample_size,
                            state.chart);
}

void ChartScreen(State& state) {
    pc::Screen& screen = state.machine.screen();
    screen.set_mode(tvx::graph_mode(state.display));
    screen.cls();
    const ChartView view = view_of(state);
    draw_chart(screen, view, state.chart);
    for (;;) {
        const ChartCommand command = ReadChartCommand(state);
        if (command == ChartCommand::exit) break;
        switch (command) {
            case ChartCommand::print:
                print_chart(state);
                // A printer failure's F10 repaints row 25 as the frame line of the menus; the
                // product list under the chart is written again over it.
                tvx::print_at(screen, 25, 76, std::string(5, ' '));
                page_products(screen, view, state.chart, ChartCommand::none);
                break;
            case ChartCommand::menu:
                key_summary(state);
                break;
            case ChartCommand::pgup:
            case ChartCommand::pgdn:
                page_products(screen, view, state.chart, command);
                break;
            default:
                move_window(screen, view, state.chart, command);
                break;
        }
    }
    screen.set_mode(tvx::text_mode(state.display));
    screen.cls();
}

}  // namespace shortrun
