// GAUGEIMP, the gauge file import: the readings of one gauge data file per characteristic
// appended as samples to the current study of the quality database.
//
// Flow: started chained by KX-ENT with the study in the hand-off block → the file set-up screen
// (one file name per characteristic; F1 checks that the named files open, F2 leaves) → every
// named file read and split into groups → the samples appended to the study, all with one date
// and time, and the sample-flag file brought up to them → a problem, if there was one, shown on
// the set-up screen → back to KX-ENT (chained, ReturnCode 1). Nothing is written unless every
// file was read without a problem.
#pragma once

#include <array>
#include <string>

#include "gauge_file.h"
#include "trap.h"
#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace pc {
class Machine;
}

namespace gaugeimp {

// The guarded steps; the identifier is printed where the fatal line shows the source line.
enum class Step {
    open_named_file = 3110,  // the F1 check that a named file opens
    close_named_file = 3120,
    open_gauge_file = 3210,
    read_gauge_line = 3220,
    close_gauge_file = 3230,
    lock_database = 3305,  // the change lock, from the study's length read to the flags written
    open_characteristics = 3310,
    read_characteristic = 3320,
    open_study = 3330,
    read_study_header = 3340,
    write_study_header = 3345,
    write_sample = 3350,
    open_sample_flags = 3360,
    read_sample_flag = 3370,
    write_sample_flag = 3380,
    write_journal = 3335,  // the old lengths of the study and its sample flags
    close_files = 3390,
    remove_journal = 3395,
    start_data_entry = 4954,  // KX-ENT looked up and started
};

inline constexpr int gauge_file_number = 1;

struct State {
    explicit State(pc::Machine& m);
    pc::Machine& machine;

    tvx::HandOffBlock block;
    tvx::ColourSet colours;
    GaugeMarks marks;  // ExpectedFailure, Status, ProblemRow
    GaugeTrap trap;

    int char_count = 0;                    // CharCount of the block, 0 when it names no study
    std::array<std::string, 11> names{};   // the file name of characteristic c at [c]
    std::array<GaugeReadings, 11> read{};  // what the file of characteristic c gave, at [c]
    int field = 1;                         // the characteristic whose name is edited

    tvx::QualityPaths paths() const;
};

// How the set-up screen was left.
enum class SetupExit { import, leave };

// The program body for pc::run.
int run(pc::Machine& machine);

// The file set-up screen.
void SetupScreen(State& state);
SetupExit EditNames(State& state);
// F1: every named file opened and closed again; INVALID when one cannot be.
void ValidateNames(State& state);

// Reading the files, and the problem line.
void ReadAllGaugeFiles(State& state);
void ShowProblem(State& state);

// Saving: the samples appended to the study, then the sample flags.
void SaveSamples(State& state);

// x rounded to d decimal places, halves away from zero, in single precision.
float RoundTo(float x, int d);

}  // namespace gaugeimp
