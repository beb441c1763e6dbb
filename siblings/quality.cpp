// The quality stand-ins that the multi-characteristic chart hands over to (KX-ENT, KX-OPER and
// the database managers CTL-MAN and MVG-MAN), and the hand-off block the quality manager fills
// to start the chart. Each shows what it was handed.
#include <string>

#include "pc/machine.h"
#include "siblings.h"
#include "tvx/frame.h"
#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace siblings {
namespace {

// The demo's product with one study per zone rule.
constexpr int chart_product = 3;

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

// Waits for "1" (the choice `one`, when given) or "2"/Esc (back to KX-MAN).
[[noreturn]] void back_menu(pc::Machine& machine, const char* one_text, void (*one)(pc::Machine&)) {
    pc::Screen& screen = machine.screen();
    if (one != nullptr) print_at(screen, 18, 10, one_text);
    print_at(screen, 19, 10, "2) BACK TO KX-MAN");
    print_at(screen, 21, 10, "CHOICE: ");
    for (;;) {
        const std::string key = tvx::WaitKey(machine);
        if (key == "1" && one != nullptr) one(machine);
        if (key == "2" || key == std::string(1, pc::key::esc)) try_start(machine, "KX-MAN");
    }
}

void try_chain(pc::Machine& machine, const std::string& name, const tvx::HandOffBlock& block) {
    try {
        machine.start_chained(name, tvx::write_handoff_block(block));
    } catch (const pc::Failure&) {
        print_at(machine.screen(), 25, 3, "CANNOT START " + name + ": PROGRAM NOT FOUND");
    }
}

// The manager's next study of the same product, charted again.
void chart_next_study(pc::Machine& machine) {
    tvx::HandOffBlock b = handed_block(machine);
    b.StudyNumber = b.StudyNumber >= b.StudyCount ? 1 : b.StudyNumber + 1;
    b.ReturnCode = 400;
    try_chain(machine, "MULTCHRT", b);
}

// The characteristic names of the file handed open as file 2, one a row from row 11.
void list_open_characteristics(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    try {
        pc::RecordFile& file = machine.disk().random(2);
        const long records = file.record_count();
        print_at(screen, 11, 3,
                 "CHARACTERISTICS READ FROM FILE 2 (" + std::to_string(records) + " RECORDS):");
        for (long c = 1; c <= records && c <= tvx::max_characteristics; ++c)
            print_at(screen, static_cast<int>(11 + c), 5,
                     std::to_string(c) + " " + tvx::read_characteristic(file, c).CharName);
    } catch (const pc::Failure&) {
        print_at(screen, 11, 3, "NO CHARACTERISTIC FILE OPEN AS FILE 2");
    }
}

}  // namespace

tvx::HandOffBlock chart_block(pc::Machine& machine) {
    tvx::HandOffBlock b;
    tvx::SetupFile setup;
    try {
        setup = tvx::read_sp_dat(machine.disk());
    } catch (const pc::Failure&) {
        machine.disk().close_all();
    }
    const tvx::QualityPaths paths{setup.DataPath, "CTL", 'A'};
    pc::RecordFile& library =
        machine.disk().open_random(1, paths.library_file(), tvx::LibraryRecord::length);
    tvx::copy_product(b, tvx::read_library_record(library, chart_product));
    machine.disk().close(1);
    b.Volume = "A";
    b.ItemNumber = chart_product;
    b.StudyNumber = 1;
    b.CharNumber = 1;
    b.DataPath = setup.DataPath;
    b.DisplayType = setup.DisplayType;
    b.ColourScheme = setup.ColourScheme;
    b.ReturnCode = 400;
    b.DatabaseKind = "CTL";
    b.Reserved27 = "KX-MAN";  // the manager's own items, carried through unchanged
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
    show_block(machine, handed_block(machine));
    back_menu(machine, "", nullptr);
}

int kx_oper(pc::Machine& machine) {
    stand_in_title(machine.screen(), "KX-OPER", "OPERATOR PROGRAM");
    show_block(machine, handed_block(machine));
    list_open_characteristics(machine);
    machine.disk().close_all();
    back_menu(machine, "", nullptr);
}

int database_manager(pc::Machine& machine) {
    stand_in_title(machine.screen(), machine.program(), "DATABASE MANAGER");
    show_block(machine, handed_block(machine));
    back_menu(machine, "1) CHART THE NEXT STUDY (MULTCHRT)", chart_next_study);
}

}  // namespace siblings
