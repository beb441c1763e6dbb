// Start, screen frame, part and study selection, the transfer menu and the file-name prompt.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/wbl_cnf.h"
#include "tvx/weibull_db.h"

namespace lifexchg {

namespace {

constexpr int parts_per_page = 10;  // rows 6 to 15, above the frame line of row 16

// n must not be negative, because the cast to size_t would turn -1 into a huge length. Taking the
// code as unsigned char lets callers write frame characters above 127, such as 205, as plain
// numbers.
std::string repeat(int n, unsigned char c) {
    return std::string(static_cast<std::size_t>(n), static_cast<char>(c));
}

// Each prompt in these screens goes through here, so they all run with the same keyboard setting.
tvx::BarResult bar(State& s, int row, int column, int width) {
    return tvx::BarEntry(s.machine, row, column, width, tvx::KeyboardStep::leave_locks);
}

// Entries are rounded, not cut, before the callers test their range: 0.6 becomes 1 and is accepted
// where 1 is.
long whole_value(const std::string& text) {
    return tvx::round_half_even(tvx::entry_value(text));
}

// Record 1 is the library header, so part p is read as record p + 1. The file is opened and closed
// for each record inside one trapped step; a repeated step therefore starts from the beginning and
// simply assigns `bytes` again.
tvx::Bytes read_library_record(State& s, int record) {
    tvx::Bytes bytes;
    s.trap.step(501, [&] {
        pc::Disk& disk = s.machine.disk();
        // When the step is repeated, number 1 may still be open from the attempt that failed, so
        // it is closed before the open.
        disk.close(1);
        bytes =
            disk.open_random(1, s.DataPath + "LIBRARY.W", tvx::library_record_length).read(record);
        disk.close(1);
    });
    return bytes;
}

void write_rule(State& s) {
    write_at(s, 5, 2, repeat(46, 196));
}

}  // namespace

State::State(pc::Machine& m)
    : machine(m), trap(m, ExpectedFailureMode, TransferStatus, "LIFEMENU") {}

void write_at(State& s, int row, int column, const std::string& text) {
    s.machine.screen().locate(row, column);
    s.machine.screen().print(text);
}

void normal_colours(State& s) {
    s.machine.screen().color(15, 9);
}
void message_colours(State& s) {
    s.machine.screen().color(10, 0);
}

// Clears the whole screen and draws what s.ExchangePrompt asks for: 10 the transfer menu, 20 the
// part prompt, 30 the study prompt. Set the prompt before the call, and print lists only after it.
void ExchangeFrame(State& s) {
    pc::Screen& screen = s.machine.screen();
    normal_colours(s);
    screen.cls();
    message_colours(s);
    write_at(s, 25, 1, std::string(80, ' '));
    write_at(s, 1, 1, repeat(1, 201) + repeat(78, 205) + repeat(1, 187));
    write_at(s, 24, 1, repeat(1, 200) + repeat(78, 205));
    for (int row = 2; row <= 23; ++row) {
        write_at(s, row, 1, repeat(1, 186));
        write_at(s, row, 80, repeat(1, 186));
    }
    // These rows lie within 2 to 23, so this must follow the loop above: the junctions 204 and 185
    // replace the plain sides 186 in columns 1 and 80.
    for (int row : {3, 16, 18})
        write_at(s, row, 1, repeat(1, 204) + repeat(78, 205) + repeat(1, 185));
    screen.color(15, 0);
    // 78 blanks from column 2 end at column 79, which colours the band and leaves the frame sides
    // alone.
    write_at(s, 2, 2, std::string(78, ' '));
    write_at(s, 17, 2, std::string(78, ' '));
    write_at(s, 2, 9, "WEIBULL RELIABILITY ANALYSIS  IMPORT/EXPORT FILES");
    if (s.ExchangePrompt == 10) {
        normal_colours(s);
        write_at(s, 5, 9, "1. DIF to TALVEX");
        write_at(s, 7, 9, "2. TALVEX to DIF");
        write_at(s, 9, 9, "3. ASCII Delimited to TALVEX");
        write_at(s, 19, 2, "Lotus,  Use DIF Format");
        write_at(s, 21, 2, "dBASE,  Use ASCII Delimited Format");
        write_at(s, 13, 9, "Enter Selection:");
    }
    message_colours(s);
    if (s.ExchangePrompt == 10) write_at(s, 17, 2, "Part No.: " + s.part_number);
    // Both selection prompts fill columns 2 to 23, just ahead of the entry bar that SelectPart and
    // SelectStudy open at column 25.
    if (s.ExchangePrompt == 20) write_at(s, 17, 2, "Enter Part Selection: ");
    if (s.ExchangePrompt == 30) write_at(s, 17, 2, "Enter Study Selection:");
    normal_colours(s);
    write_at(s, 23, 2, "<F2> Exit ");
}

namespace {

// One page of the part list. Libraries of more than ten parts are shown ten at a time;
// PgDn and PgUp turn the pages, and every part can be chosen by its number on any page.
void list_parts(State& s, int part_count) {
    // A short page must not keep rows of the one before. With 23 parts, page 2 runs from first =
    // 21 to last = 23 and fills only rows 6 to 8.
    for (int row = 6; row <= 15; ++row) write_at(s, row, 2, std::string(78, ' '));
    int first = s.part_page * parts_per_page + 1;
    int last = std::min(part_count, first + parts_per_page - 1);
    for (int i = first; i <= last; ++i) {
        tvx::PartRecord part =
            tvx::decode_part(read_library_record(s, i + 1), tvx::Layout::current);
        write_at(s, i - first + 6, 6,
                 tvx::format_template("##     \\              \\     \\        \\",
                                      {double(i), part.PartNumber, part.CharTested}));
    }
    if (part_count > parts_per_page) write_at(s, 23, 14, "<PgUp> <PgDn> More Parts");
}

}  // namespace

// Leaves its result in the state: last_key is 0 when a part was chosen, with part and part_number
// set, or key_f2 when the user left, with both unchanged. FormatLetter is set in either case, and
// all files are closed on return.
void SelectPart(State& s) {
    tvx::LibraryHeader header = tvx::decode_library_header(read_library_record(s, 1));
    s.FormatLetter = header.FormatLetter;
    int part_count = header.PartCount;
    write_at(s, 4, 7,
             "#" + std::string(9, ' ') + "PART NO." + std::string(8, ' ') + "CHAR. TESTED");
    write_rule(s);
    // Rounds up: 23 parts give (23 + 9) / 10 = 3 pages. An empty library still counts as one page,
    // which keeps the limit pages - 1 from going below 0.
    int pages = std::max(1, (part_count + parts_per_page - 1) / parts_per_page);
    // part_page outlives the call, so the list reopens on the page last shown; the limit covers a
    // library that now has fewer pages.
    s.part_page = std::min(s.part_page, pages - 1);
    list_parts(s, part_count);
    s.last_key = 0;
    long part = 0;
    do {
        // Two cells hold every part number up to 99; a longer library gets a third cell.
        tvx::BarResult entry = bar(s, 17, 25, part_count > 99 ? 3 : 2);
        if (entry.KeyExit) {
            s.last_key = entry.KeyCode;
            if (entry.KeyCode == key_f2) return s.machine.disk().close_all();
            int turn = entry.KeyCode == pc::key::pgdn ? 1 : entry.KeyCode == pc::key::pgup ? -1 : 0;
            // Turning past the first or last page does nothing, so part_page stays within 0 to
            // pages - 1.
            if (turn != 0 && s.part_page + turn >= 0 && s.part_page + turn < pages) {
                s.part_page += turn;
                list_parts(s, part_count);
            }
            // `continue` in a do-while jumps to the condition, so part has to be out of range here
            // for the prompt to come back.
            part = 0;
            continue;
        }
        part = whole_value(entry.EntryText);
    } while (part < 1 || part > part_count);
    // Wipes a PgUp or PgDn code left by paging; run tells a choice from an exit by this field.
    s.last_key = 0;
    s.part = static_cast<int>(part);
    s.part_number =
        tvx::decode_part(read_library_record(s, s.part + 1), tvx::Layout::current).PartNumber;
    s.machine.disk().close_all();
}

// Needs s.part from SelectPart. Reports like it: last_key 0 with s.study set, or key_f2 with
// s.study unchanged. With no studies listed, every number is refused and only F2 leaves.
void SelectStudy(State& s) {
    write_at(s, 4, 7, "#" + std::string(8, ' ') + "DATE" + std::string(7, ' ') + "SIZE");
    write_rule(s);
    tvx::PartRecord part =
        tvx::decode_part(read_library_record(s, s.part + 1), tvx::Layout::current);
    // A damaged count never reaches past the entries the record holds.
    int study_count = std::min<int>(part.PartStudyCount, static_cast<int>(part.studies.size()));
    for (int st = 1; st <= study_count; ++st) {
        const tvx::StudyEntry& e = part.studies[static_cast<std::size_t>(st - 1)];
        write_at(s, st + 5, 6,
                 tvx::format_template("##     \\        \\     ###",
                                      {double(st), e.StudyDate, double(e.StudySize)}));
    }
    // The list came from the one record already in memory, so no file has to stay open while the
    // user decides.
    s.machine.disk().close_all();
    long study = 0;
    s.last_key = 0;
    do {
        tvx::BarResult entry = bar(s, 17, 25, 2);
        if (entry.KeyExit) {
            s.last_key = entry.KeyCode;
            if (entry.KeyCode == key_f2) return;
            study = 0;
            continue;
        }
        study = whole_value(entry.EntryText);
    } while (study < 1 || study > study_count);
    s.last_key = 0;
    s.study = static_cast<int>(study);
}

// The study file name is built from s.part and s.study, so both selections must come first. The
// frame is drawn again before each choice because a transfer may have written over the menu.
void ExchangeMenu(State& s) {
    s.study_file = tvx::study_file_name(s.DataPath, s.part, s.study);
    for (;;) {
        s.ExchangePrompt = 10;
        ExchangeFrame(s);
        long choice = 0;
        do {
            tvx::BarResult entry = bar(s, 13, 26, 1);
            if (entry.KeyExit) {
                // Back in run, the loop starts over, so F2 here leads to the part list and not to
                // the study list.
                if (entry.KeyCode == key_f2) return;
                choice = 0;
                continue;
            }
            choice = whole_value(entry.EntryText);
        } while (choice < 1 || choice > 3);
        write_at(s, 15, 3, " ");
        if (choice == 1) ImportDif(s);
        if (choice == 2) ExportDif(s);
        if (choice == 3) ImportDelimited(s);
    }
}

// `choice` must be 1 to 3, as it indexes the titles; 2 is the export, the others read a file. True
// means the name has passed a trial open and all files are closed again. On false, last_key is
// key_f2 and `name` may hold an entry that was refused.
bool ChooseTransferFile(State& s, int choice, std::string& name) {
    pc::Disk& disk = s.machine.disk();
    for (int row : {5, 7, 9, 11, 13}) write_at(s, row, 9, std::string(30, ' '));
    const char* titles[] = {"DIF to TALVEX", "TALVEX to DIF", "ASCII Delimited to TALVEX"};
    write_at(s, 5, 9, titles[choice - 1]);
    write_at(s, 9, 12, "ENTER FILE NAME");
    write_at(s, 10, 12, "(USING DOS FORMAT)");
    write_at(s, 11, 12, "[d:][path][filename][.Ext]");
    write_at(s, 13, 12, "FILE NAME:");
    for (;;) {
        tvx::BarResult entry = bar(s, 13, 23, 35);
        if (entry.KeyExit) {
            if (entry.KeyCode != key_f2) continue;
            s.last_key = key_f2;
            return false;
        }
        name = entry.EntryText;
        disk.close_all();
        // The mode is set before the trial open and tested after it: 1 that has become 10 means
        // the source name was refused, 2 that has become 20 the same for the export target. Either
        // way the user is asked again.
        s.ExpectedFailureMode = 1;
        if (choice != 2)
            s.trap.step(301, [&] {
                // Reading the first byte also refuses names that open but cannot be read.
                disk.open_input(2, name).eof();
                disk.close(2);
            });
        if (s.ExpectedFailureMode == 10) continue;
        s.ExpectedFailureMode = 2;
        if (choice == 2)
            s.trap.step(302, [&] {
                disk.open_random(1, name, 1);
                disk.close(1);
            });
        if (s.ExpectedFailureMode == 20) continue;
        // Ends the expectation, so that it does not carry over into steps after this prompt.
        s.ExpectedFailureMode = 0;
        disk.close_all();
        for (int row = 9; row <= 13; ++row) write_at(s, row, 12, std::string(50, ' '));
        s.last_key = 0;
        return true;
    }
}

// The loop has no exit of its own; F2 at the part prompt leaves through LIFEMENU. F2 at the study
// prompt or in the transfer menu only leads back to the part list.
int run(pc::Machine& machine) {
    State s(machine);
    normal_colours(s);
    // Must come before SelectPart, which builds the path of LIBRARY.W from DataPath.
    s.trap.step(101, [&] { s.DataPath = tvx::read_wbl_cnf(machine).DataPath; });
    for (;;) {
        s.ExchangePrompt = 20;
        ExchangeFrame(s);
        SelectPart(s);
        if (s.last_key == key_f2) {
            machine.screen().cls();
            s.trap.step(102, [&] { machine.start_fresh("LIFEMENU"); });
        }
        // The letter comes from the library header, not from the part's record, so it decides
        // alike for every part of the library.
        if (s.FormatLetter != 'T') {
            message_colours(s);
            write_at(s, 17, 2, "Selected Part Cannot be used.  Any key to Continue");
            tvx::WaitKey(machine);
            normal_colours(s);
            continue;
        }
        s.ExchangePrompt = 30;
        ExchangeFrame(s);
        SelectStudy(s);
        if (s.last_key != key_f2) ExchangeMenu(s);
    }
}

}  // namespace lifexchg
