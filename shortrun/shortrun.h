// SHORTRUN, the short-run chart program: the samples of up to ten products, each with its own
// targets, brought onto one scale as a Delta, Short Runs or Standardized chart.
//
// Flow: start-up reads "SP.DAT" and prepares volume A → the product selection screen, from
// which the characteristic screen (F5), the study screen (F6) and the reports (F4) are
// reached → the reports: products completed with a study and a chart letter, the analysis
// menus, the targets, the chart points and limits, the chart → back to the menus; F2 on the
// product selection hands over to KX-MAN afresh.
//
// All program-wide state lives in `State`. Its tables count from 1 as the screens do: entry 0
// of every table is unused (the product table clears it with the others).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chart_data.h"
#include "statistics.h"
#include "trap.h"
#include "tvx/display.h"
#include "tvx/quality_db.h"

namespace pc {
class Machine;
}

namespace shortrun {

// The guarded steps; the number is the identifier a failure is reported with.
enum class Step {
    read_setup = 100,
    make_kind_dir = 210,
    make_volume_dir = 220,
    read_volume_label = 230,
    roll_back = 240,  // a change another program left half-way in the database
    open_library = 1010,
    read_library = 1020,
    read_characteristics = 1030,
    lock_study = 1505,  // the database's lock, shared, while a study is read
    read_study = 1510,
    lock_chart_studies = 1905,
    open_chart_study = 1910,
    read_chart_sample = 1920,
    close_chart_study = 1930,
    print_chart = 1950,
    print_form_feed = 1960,
    start_manager = 9000,
};

inline constexpr int max_window_samples = 25;

// How a selection screen was left, the exits of the main loop: `ScreenKey` after the product
// selection, `StudyExit` after the study selection.
enum class ScreenExit {
    none,             // back to the product selection, the products kept
    clear,            // the product selection starts empty (at start, F9)
    leave,            // F2
    reports,          // F4
    characteristics,  // F5
    studies,          // F6
};

struct State {
    explicit State(pc::Machine& m);
    pc::Machine& machine;

    // Settings and the current volume.
    std::string DataPath, DisplayType, ColourScheme;
    tvx::Display display = tvx::Display::monochrome;  // DisplayType decoded at start
    std::string DatabaseKind = "CTL";
    std::string Volume;       // one letter, "A" to "J" once prepared
    std::string VolumeLabel;  // 20
    std::string ScreenTitle;
    tvx::ColourSet colours;  // (c2, c1) marks the current product

    // The error trap and its two numbers: ErrorContext 2 while "SP.DAT" is read, 1 while a
    // directory is made, else 0; ErrorAction the trap's decision.
    float ErrorContext = 0;
    float ErrorAction = 0;
    ShortrunTrap trap;

    // Selection.
    ScreenExit ScreenKey = ScreenExit::clear;
    int ProductCount = 0;
    std::array<int, max_products + 1> SelectedItems{};
    ProductEntries ProductTable;
    std::array<int, max_products + 1> SelectedStudyCounts{};
    StudyNumberTable StudyNumbers{};
    ScreenExit StudyExit = ScreenExit::none;  // leave or reports

    // Reports.
    TargetTable XdbTable{};
    TargetTable SpreadTable{};  // Rbar (Delta, Short Runs) or SD (Standardized)
    int AnalysisType = 0;       // 0 none, 1 Delta, 2 Short Runs, 3 Standardized
    int TargetMethod = 0;       // 0 leave, 1, 2, 3, 4, 10 (transient), 11, 12

    // Chart.
    ChartPointTable ChartPoints;
    ChartState chart;

    bool colour_display() const { return display == tvx::Display::colour; }
    bool mvg() const { return DatabaseKind == "MVG"; }
};

// The program body for pc::run.
int run(pc::Machine& machine);

// ---- start and volume ---------------------------------------------------------------------
// The database paths of the current kind and volume.
tvx::QualityPaths quality_paths(const State& state);
// Makes the kind and volume directories (an existing one is no failure) and reads VolumeLabel.
void prepare_volume(State& state);
// The main loop over the selection screens and the reports; returns when F2 leaves.
void main_loop(State& state);
void report_sequence(State& state);
[[noreturn]] void start_manager(State& state);

// ---- screen frame and shared routines -------------------------------------------------------
void print_at(State& state, int row, int col, std::string_view text);
void blank_at(State& state, int row, int col, int width);
void SetScreenColours(State& state);
void DrawFrame(State& state);
void RestoreColours(State& state);
void DrawStudiesBand(State& state);
void NextProduct(char& first_flag, int& current, char& last_flag, int count);
void ShowCurrentProduct(State& state, int current);
// The paging of a list screen: the last item listed, the lines of the current page, and
// whether F1 has scrolled it.
struct ListPage {
    long last_listed = 0;
    int page_line = 0;
    bool scrolled = false;
};
// F1 shows the next page; F3, once F1 has scrolled, the first page again and
// removes the "ALL ... LISTED" line. `show_page` lists from last_listed on.
void scroll_list(State& state, ListPage& list, char key, const std::function<void()>& show_page);
// Asks "Are You Sure Y/N? "; true for Y, false for N.
bool ConfirmYesNo(State& state);
// ConfirmYesNo for the key `key`: an N answer turns it into `taken_back`, no exit key.
inline constexpr char taken_back = ' ';
void ConfirmYesNo(State& state, char& key);
// EditField with the program's display type; returns LastKey.
std::string edit_field(State& state, int row, int col, std::string& text, int width,
                       std::string_view exit_keys, std::string_view field_type);
// A numeric field that F2 leaves (its one exit key); true when F2 ended the entry.
bool number_field_left(State& state, int row, int col, std::string& text, int width);
// A whole number typed into a numeric field: rounded, halves to even; 0 for a text that is no
// number or lies outside the 16-bit range.
int entered_number(const std::string& text);
// The scan code of an extended key, or 0 for Enter / Esc.
char scan_of(const std::string& last_key);

// ---- screens --------------------------------------------------------------------------------
void SelectProducts(State& state);
void SelectStudies(State& state);
void SelectCharacteristics(State& state);
void PrepareProducts(State& state);
void AnalysisMenus(State& state);
void ClearTargets(State& state);
void EnterTargets(State& state);

// ---- database access of the screens --------------------------------------------------------
inline constexpr int library_file_number = 1;
inline constexpr int char_file_number = 2;
inline constexpr int study_file_number = 3;
inline constexpr int label_file_number = 4;

// Runs `body` as the guarded step `step_id`; file `number` is closed when the step fails, so
// that the repeated step can open it again.
void file_step(State& state, Step step, int number, const std::function<void()>& body);
// Opens an existing random file as `number`; false, with nothing opened or created, when the
// file does not exist.
bool open_existing(State& state, int number, const std::string& path, int record_length);

struct StudyInfo {
    int samples = 0;
    std::string date_started;  // date of sample 1, or "EMPTY" for a deleted study
    std::string attribute;     // StudyAttribute1 (blank for a deleted study)
};
// Study `study` of product entry `p` (all zero and blank when the study file does not exist).
StudyInfo read_study(State& state, int p, int study);
int study_sample_count(State& state, int p, int study);
// Records 1..count of the characteristic file of `item` (defaults when the file is missing).
std::vector<tvx::CharacteristicRecord> read_characteristics(State& state, int item, int count);

// ---- factors --------------------------------------------------------------------------------
// d2* by the number of raw readings g and the sample size n (n 1 takes d2(2) = 1.128, the
// moving range of two readings).
float D2Star(int g, int n);
// The text followed by fill characters up to `width`.
std::string PadField(const std::string& text, int width);
// Mean and corrected spread of raw readings: Rbar for type 2, SD for type 3.
struct RawResult {
    float mean = 0, spread = 0;
};
RawResult raw_data_targets(const std::vector<float>& readings, int analysis_type, int sample_size);

}  // namespace shortrun
