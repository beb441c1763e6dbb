// The part prompt over the list of LIBRARY.W, and the study prompt over the part's studies.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"
#include "tvx/weibull_db.h"

namespace lifexchg {

namespace {

constexpr int parts_per_page = 10;  // rows 6 to 15, above the frame line of row 16

tvx::Bytes read_library_record(State& s, int record) {
    tvx::Bytes bytes;
    s.trap.step(Step::read_library, [&] {
        pc::Disk& disk = s.machine.disk();
        disk.close(1);
        bytes = disk.open_random(1, tvx::library_file_name(s.DataPath), tvx::library_record_length)
                    .read(record);
        disk.close(1);
    });
    return bytes;
}

void write_rule(State& s) {
    tvx::print_at(s.machine.screen(), 5, 2,
                  tvx::glyph::repeated(tvx::glyph::single_horizontal, 46));
}

// One page of the part list. Libraries of more than ten parts are shown ten at a time;
// PgDn and PgUp turn the pages, and every part can be chosen by its number on any page.
void list_parts(State& s, int part_count) {
    for (int row = 6; row <= 15; ++row)
        tvx::print_at(s.machine.screen(), row, 2, std::string(78, ' '));
    int first = s.part_page * parts_per_page + 1;
    int last = std::min(part_count, first + parts_per_page - 1);
    for (int i = first; i <= last; ++i) {
        tvx::PartRecord part =
            tvx::decode_part(read_library_record(s, i + 1), tvx::Layout::current);
        tvx::print_at(s.machine.screen(), i - first + 6, 6,
                      tvx::format_template("##     \\              \\     \\        \\",
                                           {double(i), part.PartNumber, part.CharTested}));
    }
    if (part_count > parts_per_page)
        tvx::print_at(s.machine.screen(), 23, 14, "<PgUp> <PgDn> More Parts");
}

}  // namespace

void SelectPart(State& s) {
    tvx::LibraryHeader header = tvx::decode_library_header(read_library_record(s, 1));
    s.FormatLetter = header.FormatLetter;
    int part_count = header.PartCount;
    tvx::print_at(s.machine.screen(), 4, 7,
                  "#" + std::string(9, ' ') + "PART NO." + std::string(8, ' ') + "CHAR. TESTED");
    write_rule(s);
    int pages = std::max(1, (part_count + parts_per_page - 1) / parts_per_page);
    s.part_page = std::min(s.part_page, pages - 1);
    list_parts(s, part_count);
    s.last_key = 0;
    long part = 0;
    do {
        // Two cells hold every part number up to 99; a longer library gets a third cell.
        tvx::BarResult entry = bar(s, 17, 25, part_count > 99 ? 3 : 2);
        if (entry.KeyExit) {
            s.last_key = entry.KeyCode;
            if (entry.KeyCode == pc::key::f2) return s.machine.disk().close_all();
            int turn = entry.KeyCode == pc::key::pgdn ? 1 : entry.KeyCode == pc::key::pgup ? -1 : 0;
            if (turn != 0 && s.part_page + turn >= 0 && s.part_page + turn < pages) {
                s.part_page += turn;
                list_parts(s, part_count);
            }
            part = 0;
            continue;
        }
        part = whole_value(entry.EntryText);
    } while (part < 1 || part > part_count);
    s.last_key = 0;
    s.part = static_cast<int>(part);
    s.part_number =
        tvx::decode_part(read_library_record(s, s.part + 1), tvx::Layout::current).PartNumber;
    s.machine.disk().close_all();
}

void SelectStudy(State& s) {
    tvx::print_at(s.machine.screen(), 4, 7,
                  "#" + std::string(8, ' ') + "DATE" + std::string(7, ' ') + "SIZE");
    write_rule(s);
    tvx::PartRecord part =
        tvx::decode_part(read_library_record(s, s.part + 1), tvx::Layout::current);
    // A damaged count never reaches past the entries the record holds.
    const int study_count = tvx::usable_study_count(part.PartStudyCount, tvx::Layout::current);
    for (int st = 1; st <= study_count; ++st) {
        const tvx::StudyEntry& e = part.studies[static_cast<std::size_t>(st - 1)];
        tvx::print_at(s.machine.screen(), st + 5, 6,
                      tvx::format_template("##     \\        \\     ###",
                                           {double(st), e.StudyDate, double(e.StudySize)}));
    }
    s.machine.disk().close_all();
    long study = 0;
    s.last_key = 0;
    do {
        tvx::BarResult entry = bar(s, 17, 25, 2);
        if (entry.KeyExit) {
            s.last_key = entry.KeyCode;
            if (entry.KeyCode == pc::key::f2) return;
            study = 0;
            continue;
        }
        study = whole_value(entry.EntryText);
    } while (study < 1 || study > study_count);
    s.last_key = 0;
    s.study = static_cast<int>(study);
}

}  // namespace lifexchg
