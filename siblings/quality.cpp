// The quality stand-ins that the quality programs hand over to: KX-ENT (data entry: the newest
// samples of the study, and GAUGEIMP or MULTCHRT from there), KX-OPER (the characteristics of
// the file it was handed open) and the database managers CTL-MAN and MVG-MAN (the kind's
// library). Each shows the block it was handed and goes back to KX-MAN chained with it, so
// the manager keeps the user's choice.
#include <cstdio>
#include <string>

#include "pc/machine.h"
#include "siblings.h"
#include "tvx/frame.h"
#include "tvx/handoff.h"
#include "tvx/journal.h"
#include "tvx/quality_db.h"

namespace siblings {
namespace {

// The demo's product with one study per zone rule.
constexpr int chart_product = 3;
constexpr int list_row = 11;
constexpr int newest_shown = 6;

tvx::HandOffBlock handed_block(pc::Machine& machine) {
    if (!machine.received()) return {};
    try {
        return tvx::read_handoff_block(*machine.received());
    } catch (const std::invalid_argument&) {
        return {};
    }
}

// Rows 4 to 9: the items of the block a quality program reads and writes.
void show_block(pc::Machine& machine, const tvx::HandOffBlock& b) {
    pc::Screen& screen = machine.screen();
    print_at(
        screen, 4, 3,
        machine.received() ? "HANDED OVER BY A CHAINED START" : "STARTED AFRESH: NOTHING HANDED");
    print_at(screen, 5, 3, "RETURNCODE " + std::to_string(b.ReturnCode));
    print_at(screen, 6, 3,
             "KIND " + b.DatabaseKind + "   VOLUME " + b.Volume + "   ITEM " +
                 std::to_string(b.ItemNumber) + "   STUDY " + std::to_string(b.StudyNumber) +
                 "   CHARNUMBER " + std::to_string(b.CharNumber));
    print_at(screen, 7, 3,
             "PRODUCT " + b.ProductText + "   CHARCOUNT " + std::to_string(b.CharCount));
    print_at(screen, 8, 3,
             "CHARTMODE " + b.ChartMode + "   FIRSTSAMPLE " + std::to_string(b.FirstSample) +
                 "   POINTCOUNT " + std::to_string(b.PointCount));
    print_at(screen, 9, 3, "CHARNAME " + b.CharName);
}

// A choice of a stand-in's menu: its key, its line, and what it does.
struct Choice {
    const char* key;
    const char* text;
    void (*act)(pc::Machine&);
};

// Back to KX-MAN: chained with the block when there was one, so it keeps the choice.
void back_to_manager(pc::Machine& machine) {
    if (machine.received())
        try_chain(machine, "KX-MAN", handed_block(machine));
    else
        try_start(machine, "KX-MAN");
}

// The choices on rows 19 onward, "2) BACK TO KX-MAN" among them; Esc goes back too.
[[noreturn]] void stand_in_menu(pc::Machine& machine, const std::vector<Choice>& choices) {
    pc::Screen& screen = machine.screen();
    std::vector<Choice> all = choices;
    all.push_back({"2", "2) BACK TO KX-MAN", back_to_manager});
    int row = 19;
    for (const Choice& c : all) print_at(screen, row++, 10, c.text);
    print_at(screen, row + 1, 10, "CHOICE: ");
    for (;;) {
        const std::string key = tvx::WaitKey(machine);
        if (key == std::string(1, pc::key::esc)) back_to_manager(machine);
        for (const Choice& c : all)
            if (key == c.key) c.act(machine);
    }
}

// The manager's next study of the same product, charted again.
void chart_next_study(pc::Machine& machine) {
    tvx::HandOffBlock b = handed_block(machine);
    b.StudyNumber = b.StudyNumber >= b.StudyCount ? 1 : b.StudyNumber + 1;
    b.ReturnCode = 400;
    try_chain(machine, "MULTCHRT", b);
}

void chain_with_code(pc::Machine& machine, const std::string& name, int return_code) {
    tvx::HandOffBlock b = handed_block(machine);
    b.ReturnCode = return_code;
    try_chain(machine, name, b);
}

// The characteristic names of the file handed open as file 2, two a row from row 11.
void list_open_characteristics(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    try {
        pc::RecordFile& file = machine.disk().random(2);
        const long records = file.record_count();
        print_at(screen, list_row, 3,
                 "CHARACTERISTICS READ FROM FILE 2 (" + std::to_string(records) + " RECORDS):");
        for (long c = 1; c <= records && c <= tvx::max_characteristics; ++c)
            print_at(screen, static_cast<int>(list_row + (c + 1) / 2), c % 2 == 1 ? 5 : 40,
                     std::to_string(c) + " " + tvx::read_characteristic(file, c).CharName);
    } catch (const pc::Failure&) {
        print_at(screen, list_row, 3, "NO CHARACTERISTIC FILE OPEN AS FILE 2");
    }
}

// One sample: its number, date and time, and each characteristic's flag and first reading.
std::string sample_line(long number, const tvx::SampleRecord& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%5ld  %.10s %.5s", number, s.Date.c_str(), s.Time.c_str());
    std::string line = text;
    for (std::size_t c = 0; c < s.blocks.size() && line.size() < 66; ++c) {
        const tvx::CharacteristicBlock& b = s.blocks[c];
        if (b.has_data())
            std::snprintf(text, sizeof text, "  T %-8.7g", static_cast<double>(b.Measurement[0]));
        else
            std::snprintf(text, sizeof text, "  %c %-8s", b.Flag == 'S' ? 'S' : '?', "");
        line += text;
    }
    return line;
}

// The newest samples of the block's study, rows 11 to 17; nothing is created.
void list_newest_samples(pc::Machine& machine, const tvx::HandOffBlock& b) {
    pc::Screen& screen = machine.screen();
    const QualityChoice choice = choice_of(b);
    const tvx::QualityPaths paths{b.DataPath, choice.kind, choice.volume};
    const std::string path = paths.study_file(b.ItemNumber, b.StudyNumber);
    pc::Disk& disk = machine.disk();
    try {
        tvx::roll_back(disk, paths.database_folder());
        // No change lands half-way under the reads of the samples.
        const pc::FolderLock reading =
            disk.lock_folder(paths.database_folder(), pc::LockKind::shared);
        if (!disk.file_exists(path)) {
            print_at(screen, list_row, 3, "NO STUDY FILE " + path.substr(0, 60));
            return;
        }
        pc::RecordFile& study =
            disk.open_random_for_reading(1, path, tvx::quality_study_record_length(b.CharCount));
        const long samples = tvx::sample_count(study);
        print_at(screen, list_row, 3,
                 "STUDY " + std::to_string(b.StudyNumber) + ": " + std::to_string(samples) +
                     " SAMPLES" + (samples > 0 ? ", THE NEWEST:" : ""));
        const long first = std::max(samples - newest_shown + 1, 1L);
        for (long k = first; k <= samples; ++k)
            print_at(screen, static_cast<int>(list_row + 1 + k - first), 3,
                     sample_line(k, tvx::read_sample(study, k, b.CharCount, b.SampleSize)));
        disk.close(1);
    } catch (const pc::Failure&) {
        disk.close_all();
        print_at(screen, list_row, 3, "CANNOT READ THE STUDY FILE");
    }
}

// The products of the block's kind and volume, rows 11 to 17.
void list_library(pc::Machine& machine, const tvx::HandOffBlock& b) {
    pc::Screen& screen = machine.screen();
    const QualityChoice choice = choice_of(b);
    const tvx::QualityPaths paths{b.DataPath, choice.kind, choice.volume};
    try {
        tvx::roll_back(machine.disk(), paths.database_folder());
        const long products = library_size(machine, paths);
        const std::string title =
            "LIBRARY " + paths.library_file() + ": " + std::to_string(products) + " PRODUCTS";
        print_at(screen, list_row, 3, title.substr(0, 77));
        for (long item = 1; item <= products && item <= newest_shown; ++item)
            print_at(screen, static_cast<int>(list_row + item), 5,
                     product_line(item, library_record(machine, paths, item)).substr(0, 75));
    } catch (const pc::Failure&) {
        machine.disk().close_all();
        print_at(screen, list_row, 3, "CANNOT READ THE QUALITY LIBRARY");
    }
}

}  // namespace

void try_chain(pc::Machine& machine, const std::string& name, const tvx::HandOffBlock& block) {
    try {
        machine.start_chained(name, tvx::write_handoff_block(block));
    } catch (const pc::Failure&) {
        print_at(machine.screen(), 25, 3, "CANNOT START " + name + ": PROGRAM NOT FOUND");
    }
}

tvx::HandOffBlock chart_block(pc::Machine& machine) {
    tvx::HandOffBlock b = study_block(machine, {"CTL", 'A', chart_product, 1});
    b.ReturnCode = 400;
    return b;
}

void start_chart(pc::Machine& machine) {
    try {
        try_chain(machine, "MULTCHRT", chart_block(machine));
    } catch (const pc::Failure&) {
        machine.disk().close_all();
        print_at(machine.screen(), 25, 3, "CANNOT READ THE QUALITY LIBRARY");
    }
}

int kx_ent(pc::Machine& machine) {
    stand_in_title(machine.screen(), "KX-ENT", "DATA ENTRY");
    const tvx::HandOffBlock b = handed_block(machine);
    show_block(machine, b);
    if (machine.received()) list_newest_samples(machine, b);
    stand_in_menu(machine, {{"1", "1) IMPORT GAUGE FILES (GAUGEIMP)",
                             [](pc::Machine& m) { chain_with_code(m, "GAUGEIMP", 0); }},
                            {"3", "3) CONTROL CHARTS, THEN BACK HERE (MULTCHRT)",
                             [](pc::Machine& m) { chain_with_code(m, "MULTCHRT", 401); }}});
}

int kx_oper(pc::Machine& machine) {
    stand_in_title(machine.screen(), "KX-OPER", "OPERATOR PROGRAM");
    show_block(machine, handed_block(machine));
    list_open_characteristics(machine);
    machine.disk().close_all();
    stand_in_menu(machine, {{"1", "1) CHARTS AGAIN (MULTCHRT)",
                             [](pc::Machine& m) { chain_with_code(m, "MULTCHRT", 402); }}});
}

int database_manager(pc::Machine& machine) {
    stand_in_title(machine.screen(), machine.program(), "DATABASE MANAGER");
    const tvx::HandOffBlock b = handed_block(machine);
    show_block(machine, b);
    if (machine.received()) list_library(machine, b);
    stand_in_menu(machine, {{"1", "1) CHART THE NEXT STUDY (MULTCHRT)", chart_next_study}});
}

}  // namespace siblings
