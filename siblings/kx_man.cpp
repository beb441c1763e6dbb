// KX-MAN, the quality manager: the user picks the database kind, the volume, a product of the
// kind's library and one of its studies, and starts the quality programs on that study:
// SHORTRUN afresh, MULTCHRT chained (ReturnCode 400, back through the kind's manager, or 402,
// back through KX-OPER), GAUGEIMP or KX-ENT chained, or PLOTPRN with a sample plot file.
// Started chained, it takes the choice over from the block it was handed.
#include <algorithm>

#include "pc/machine.h"
#include "siblings.h"
#include "tvx/frame.h"
#include "tvx/handoff.h"
#include "tvx/journal.h"
#include "tvx/quality_db.h"

namespace siblings {
namespace {

// Six products from row 19 fill rows 19 to 24 and leave row 25 free for messages.
constexpr int products_shown = 6;
constexpr int first_product_row = 19;

// The first line of the plot printer's record, when one is there.
std::string last_plot_record(pc::Disk& disk) {
    // A missing or unreadable file is no error here: it gives the same empty text as an empty
    // file, and the caller then prints no line. Closing all files after a failure frees number 1
    // for the next open.
    try {
        pc::TextInput& in = disk.open_input(1, "PLOT.PP");
        std::string line = in.eof() ? "" : in.read_line();
        disk.close(1);
        return line;
    } catch (const pc::Failure&) {
        disk.close_all();
        return "";
    }
}

// Returns false when the file cannot be written, so that the caller does not start the plot
// printer without a new plot.
bool write_sample_plot(pc::Disk& disk) {
    try {
        pc::TextOutput& out = disk.open_output(1, "PLOT.PLT");
        for (const std::string& line : sample_plot_lines()) out.write_line(line);
        disk.close(1);
        return true;
    } catch (const pc::Failure&) {
        disk.close_all();
        return false;
    }
}

// The manager's view of the choice: the library it is in and the chosen product's record.
struct Manager {
    // `paths`, `products` and `product` are derived from `choice`. After a change of kind or
    // volume load() must run, or they still describe the old library.
    pc::Machine& machine;
    QualityChoice choice;
    tvx::QualityPaths paths;
    long products = 0;
    tvx::LibraryRecord product;

    void load() {
        paths = quality_paths(machine, choice);
        // A change another program left half-way is put back before the library is read.
        tvx::roll_back(machine.disk(), paths.database_folder());
        products = library_size(machine, paths);
        if (choice.item < 1 || choice.item > products) choice.item = 0;
        product =
            choice.item > 0 ? library_record(machine, paths, choice.item) : tvx::LibraryRecord{};
        if (choice.item > 0 && product.deleted()) choice.item = 0;
        if (choice.item == 0) next_product();
        if (choice.study < 1 || choice.study > product.StudyCount)
            choice.study = product.StudyCount >= 1 ? 1 : 0;
    }
    // The next product in use after the chosen one, round the library; 0 when there is none.
    void next_product() {
        const long from = choice.item;
        for (long k = 1; k <= products; ++k) {
            const long item = (from + k - 1) % products + 1;
            product = library_record(machine, paths, item);
            if (!product.deleted()) {
                choice.item = static_cast<int>(item);
                choice.study = product.StudyCount >= 1 ? 1 : 0;
                return;
            }
        }
        choice.item = 0;
        choice.study = 0;
        product = {};
    }
    void next_study() {
        if (product.StudyCount >= 1) choice.study = choice.study % product.StudyCount + 1;
    }
};

// Row 25 is blanked too, so showing the choice also removes an old message; a new message has to
// be printed after this call.
void show_choice(pc::Screen& screen, const Manager& m) {
    for (int row : {6, 18, 19, 20, 21, 22, 23, 24, 25})
        print_at(screen, row, 1, std::string(80, ' '));
    const QualityChoice& c = m.choice;
    std::string line = "KIND " + c.kind + "   VOLUME " + std::string(1, c.volume) + "   ";
    line += c.item > 0 ? "PRODUCT " + std::to_string(c.item) + " " + m.product.ProductText
                       : std::string("NO PRODUCT");
    if (c.item > 0)
        line += c.study > 0 ? "   STUDY " + std::to_string(c.study) + " OF " +
                                  std::to_string(m.product.StudyCount)
                            : std::string("   NO STUDY");
    print_at(screen, 6, 3, line);
    const std::string library =
        "LIBRARY " + m.paths.library_file() + ": " + std::to_string(m.products) + " PRODUCTS";
    print_at(screen, 18, 3, library.substr(0, 77));
    // The page of six that holds the chosen product: item 8 gives 7 / 6 * 6 + 1 = 7, so items 7 to
    // 12 are listed. Deleted records are listed as well.
    const long first = c.item > 0 ? (c.item - 1) / products_shown * products_shown + 1 : 1;
    for (long item = first; item < first + products_shown && item <= m.products; ++item) {
        const int row = first_product_row + static_cast<int>(item - first);
        print_at(screen, row, 3, item == c.item ? ">" : " ");
        print_at(screen, row, 5,
                 product_line(item, library_record(m.machine, m.paths, item)).substr(0, 75));
    }
}

void menu(pc::Screen& screen) {
    print_at(screen, 8, 10, "1) PRINT A SAMPLE PLOT (PLOTPRN)");
    print_at(screen, 9, 10, "2) BACK TO HUB-MAIN");
    print_at(screen, 10, 10, "3) SHORT-RUN CHARTS (SHORTRUN)");
    print_at(screen, 11, 10, "4) ZONE-TEST-PANEL CHARTS (MULTCHRT)");
    print_at(screen, 12, 10, "5) CONTROL CHARTS OF THE STUDY (MULTCHRT, THEN THE MANAGER)");
    print_at(screen, 13, 10, "6) GAUGE FILE IMPORT INTO THE STUDY (GAUGEIMP)");
    print_at(screen, 14, 10, "7) DATA ENTRY OF THE STUDY (KX-ENT)");
    print_at(screen, 15, 10, "8) OPERATOR CHARTS OF THE STUDY (MULTCHRT, THEN KX-OPER)");
    print_at(screen, 16, 10, "K) KIND  V) VOLUME  P) PRODUCT  S) STUDY     CHOICE: ");
}

// Starts `name` chained on the chosen study; says on row 25 why it cannot.
void start_on_study(Manager& m, const std::string& name, int return_code) {
    pc::Screen& screen = m.machine.screen();
    // Item 0 and study 0 mean that there is nothing chosen, so no block is built for them.
    if (m.choice.item == 0 || m.choice.study == 0) {
        print_at(screen, 25, 3,
                 m.choice.item == 0 ? "CHOOSE A PRODUCT FIRST (P)" : "THE PRODUCT HAS NO STUDY");
        return;
    }
    try {
        tvx::HandOffBlock b = study_block(m.machine, m.choice);
        // The return code tells the charts where to go back to, and has to be in the block before
        // it is handed on.
        b.ReturnCode = return_code;
        try_chain(m.machine, name, b);
    } catch (const pc::Failure&) {
        m.machine.disk().close_all();
        print_at(screen, 25, 3, "CANNOT READ THE QUALITY LIBRARY");
    }
}

// A selection key: the choice changed and shown again; false for any other key.
bool select(Manager& m, const std::string& key) {
    QualityChoice& c = m.choice;
    if (key == "K") {
        // Item and study go to 0 because numbers from the old library mean nothing in the new one;
        // load() below then picks the first product in use. A new volume does the same.
        c = {c.kind == "CTL" ? "MVG" : "CTL", c.volume, 0, 0};
    } else if (key == "V") {
        // Volumes run from A to J and then start again at A.
        c = {c.kind, c.volume == 'J' ? 'A' : static_cast<char>(c.volume + 1), 0, 0};
    } else if (key == "P") {
        // The library stays the same, and next_product has already read the new record, so load()
        // is not needed.
        m.next_product();
        return true;
    } else if (key == "S") {
        m.next_study();
        return true;
    } else {
        return false;
    }
    m.load();
    return true;
}

// A program started afresh has no block, and a block that cannot be read is treated the same way:
// both give the default choice, which load() then fits to the library.
QualityChoice first_choice(pc::Machine& machine) {
    if (!machine.received()) return {};
    try {
        return choice_of(tvx::read_handoff_block(*machine.received()));
    } catch (const std::invalid_argument&) {
        return {};
    }
}

}  // namespace

// An HP-GL plot: pen 1 draws a frame of 4000 by 3000 units and writes a label inside it, then SP0
// puts the pen away. Character 3 ends the label text; without it the plotter would take the
// commands that follow as part of the label.
const std::vector<std::string>& sample_plot_lines() {
    static const std::vector<std::string> lines = {
        "IN;SP1;",
        "PU0,0;PD4000,0,4000,3000,0,3000,0,0;",
        "PU400,1500;LBSAMPLE PLOT\x03;",
        "SP0;",
    };
    return lines;
}

int kx_man(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "KX-MAN", "QUALITY MANAGER");
    std::string record = last_plot_record(machine.disk());
    if (!record.empty()) print_at(screen, 4, 3, "LAST PLOT: " + record.substr(0, 60));
    menu(screen);
    Manager m{machine, first_choice(machine), {}, 0, {}};
    try {
        // A library that cannot be read does not stop the manager: the menu stays usable, and K or
        // V can move to another library.
        m.load();
    } catch (const pc::Failure&) {
        machine.disk().close_all();
    }
    show_choice(screen, m);
    // The loop has no exit of its own; the menu stays up for as long as the starting calls come
    // back.
    for (;;) {
        const std::string key = tvx::WaitKey(machine);
        try {
            // Selection keys match none of the tests below, so after a failed read the message on
            // row 25 stays until the next key.
            if (select(m, key)) show_choice(screen, m);
        } catch (const pc::Failure&) {
            machine.disk().close_all();
            print_at(screen, 25, 3, "CANNOT READ THE QUALITY LIBRARY");
        }
        if (key == "1") {
            // The plot file is written and closed before PLOTPRN starts.
            if (write_sample_plot(machine.disk()))
                try_start(machine, "PLOTPRN");
            else
                print_at(screen, 25, 3, "CANNOT WRITE PLOT.PLT");
        }
        if (key == "2" || key == std::string(1, pc::key::esc)) try_start(machine, "HUB-MAIN");
        if (key == "3") try_start(machine, "SHORTRUN");
        if (key == "4") start_chart(machine);
        if (key == "5") start_on_study(m, "MULTCHRT", 400);
        if (key == "6") start_on_study(m, "GAUGEIMP", 0);
        if (key == "7") start_on_study(m, "KX-ENT", 0);
        if (key == "8") start_on_study(m, "MULTCHRT", 402);
    }
}

}  // namespace siblings
