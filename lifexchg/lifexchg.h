// LIFEXCHG: moves the test values of one Weibull study between the Weibull database and files
// of other programs. Flow of one run: WBL.CNF → part selection → study selection → transfer
// menu → export to DIF, import from DIF, or import from an ASCII delimited file → back to the
// menu; F2 at the part prompt starts LIFEMENU afresh.
//
// An import collects the new values in memory and writes the study (value pages, then the
// count in record 2) and its size in the library only when it ended without fault, all
// together through the database's journal.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "transfer_text.h"
#include "trap.h"
#include "tvx/frame.h"
#include "tvx/journal.h"
#include "tvx/weibull_db.h"

namespace pc {
class Machine;
}

namespace lifexchg {

// The program started afresh on F2 at the part prompt and on Esc at a device failure.
inline constexpr const char* menu_program = "LIFEMENU";

// The guarded steps; the identifier is printed where the fatal line shows the source line.
enum class Step {
    read_config = 101,
    start_menu = 102,
    roll_back = 103,    // a journal an import left half-way
    test_source = 301,  // the existence test of a file to import
    test_target = 302,  // the existence test of a file to export to
    load_source = 401,
    read_source = 402,
    read_library = 501,
    read_study_header = 601,
    read_study_page = 602,
    lock_database = 610,  // the change lock, from the study's values read to the import stored
    open_study = 611,
    store_import = 613,  // the study and the library, together
    read_study_size = 621,
    open_export = 701,
    write_export = 703,
};

struct State {
    explicit State(pc::Machine& m);

    pc::Machine& machine;
    std::string DataPath;
    int part = 0;             // position in LIBRARY.W
    std::string part_number;  // PartNumber of the part
    char FormatLetter = 0;
    int study = 0;             // position within the part
    int last_key = 0;          // the scan code of F2 means leave
    int part_page = 0;         // first part shown is 10 * part_page + 1
    float ExchangePrompt = 0;  // 10 menu, 20 part prompt, 30 study prompt
    float TransferStatus = 0;  // transfer status; also the trap's decision
    float ExpectedFailureMode = 0;
    ExchangeTrap trap;

    std::string study_file;   // StudyFileName of the selected study
    tvx::StudyValues values;  // the selected study while a transfer runs
    SourceFields fields;
    long field_count = 0;
    std::array<int, 3> ItemMap{};
    int left_out = 0;
    bool left_out_flag = false;
};

// Program body, run by pc::run.
int run(pc::Machine& machine);

// Screens and shared steps.
void ExchangeFrame(State& s);
void SelectPart(State& s);
void SelectStudy(State& s);
void ExchangeMenu(State& s);
// Returns the file name, or nothing when the user left with F2 (last_key is then F2's code).
bool ChooseTransferFile(State& s, int choice, std::string& name);

void ReadStudyValues(State& s);
// The records an import writes: the study's pages and record 2, and the library record with
// the study's size (none when the study has no entry there). StoreImport writes them together.
std::vector<tvx::RecordWrite> WriteStudyValues(State& s);
std::optional<tvx::RecordWrite> UpdateStudySize(State& s);
void StoreImport(State& s);
// The database's change lock (a trapped step: 70 after TALVEX_LOCK_WAIT, F10 tries again), held
// by an import from its reading of the study's values to its store, so that no other program's
// change lands in between.
pc::FolderLock LockDatabase(State& s);
// Values of the selected study in memory.
int value_count(const State& s);

// Transfers (menu choices 1, 2, 3).
void ImportDif(State& s);
void ExportDif(State& s);
void ImportDelimited(State& s);

// Shared parts of the imports. MapFields returns false when the user left with F2.
bool MapFields(State& s);
void StoreValue(State& s, int k);
void TransferReport(State& s, int stored, int failing_row);

// The colours of the program's text and of its messages (those of the trap).
void normal_colours(State& s);
void message_colours(State& s);

// Helpers of several screens: a bar entry that leaves the lock keys alone; an entry's value
// rounded to a whole number; a number put into a template.
tvx::BarResult bar(State& s, int row, int column, int width);
long whole_value(const std::string& text);
std::string numbered(const char* tmpl, long value);

// Opens a source file as file 2 and gives its bytes as a stream, a chunk at a time, each
// chunk read in a trapped step: memory stays the same whatever the file's size.
inline constexpr std::size_t source_chunk = 4096;
ByteSource::Refill open_source(State& s, const std::string& name);

}  // namespace lifexchg
