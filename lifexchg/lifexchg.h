// LIFEXCHG: moves the test values of one Weibull study between the Weibull database and files
// of other programs. Flow of one run: WBL.CNF → part selection → study selection → transfer
// menu → export to DIF, import from DIF, or import from an ASCII delimited file → back to the
// menu; F2 at the part prompt starts LIFEMENU afresh.
//
// An import collects the new values in memory and writes the study (value pages, then the
// count in record 2, then the size in the library) only when it ended without fault.
#pragma once

#include <array>
#include <string>

#include "transfer_text.h"
#include "tvx/bytes.h"
#include "tvx/trap.h"

namespace pc {
class Machine;
}

namespace lifexchg {

inline constexpr int capacity = 240;  // test values a study holds
inline constexpr int page_values = 40;

// The values of the selected study while a transfer runs.
struct StudyValues {
    int count = 0;
    std::array<float, capacity + 1> TestValue{};       // entry k for value k (1-based)
    std::array<std::string, capacity + 1> ValueState;  // only the first character is stored
    tvx::Bytes record2;                                // header record as read
};

struct State {
    explicit State(pc::Machine& m);

    pc::Machine& machine;
    std::string DataPath;
    int part = 0;             // position in LIBRARY.W
    std::string part_number;  // PartNumber of the part
    char FormatLetter = 0;
    int study = 0;             // position within the part
    int last_key = 0;          // 60 (F2) means leave
    int part_page = 0;         // first part shown is 10 * part_page + 1
    float ExchangePrompt = 0;  // 10 menu, 20 part prompt, 30 study prompt
    float TransferStatus = 0;  // transfer status; also the trap's decision
    float ExpectedFailureMode = 0;
    tvx::ExchangeTrap trap;

    std::string study_file;  // StudyFileName of the selected study
    StudyValues values;
    SourceFields fields;
    long field_count = 0;
    std::array<int, 3> ItemMap{};
    int left_out = 0;
    bool left_out_flag = false;
};

inline constexpr int key_f2 = 60;

// Program body, run by pc::run.
int run(pc::Machine& machine);

// Screens and shared steps.
void ExchangeFrame(State& s);
void SelectPart(State& s);
void SelectStudy(State& s);
void ExchangeMenu(State& s);
// Returns the file name, or nothing when the user left with F2 (last_key is then 60).
bool ChooseTransferFile(State& s, int choice, std::string& name);

void ReadStudyValues(State& s);
void WriteStudyValues(State& s);
void UpdateStudySize(State& s);

// Transfers (menu choices 1, 2, 3).
void ImportDif(State& s);
void ExportDif(State& s);
void ImportDelimited(State& s);

// Shared parts of the imports. MapFields returns false when the user left with F2.
bool MapFields(State& s);
void StoreValue(State& s, int k);
void TransferReport(State& s, int stored, int failing_row);

// Screen helpers.
void write_at(State& s, int row, int column, const std::string& text);
void normal_colours(State& s);
void message_colours(State& s);

// Loads a whole source file (file 2) into memory, in one trapped step.
std::string load_source(State& s, const std::string& name);

}  // namespace lifexchg
