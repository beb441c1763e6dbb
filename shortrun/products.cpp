// The product selection screen: the library of the current volume twenty products at a time,
// the item entry that adds up to ten products to the selection, the selected-products panel,
// and the keys that lead on (F4 reports, F5 characteristics, F6 studies), change the volume
// (F7) or the database kind (F8), empty the selection (F9) or leave the program (F2).
#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"

namespace shortrun {
namespace {

// State of one build of the screen. second_page tells which half of the selected-products panel is
// showing: products 1 to 5, or 6 onwards.
struct ProductScreen {
    long library_count = 0;
    ListPage list;
    bool second_page = false;
    bool library_open = false;
};

// Without an open library this returns a default record and does not touch the disk.
tvx::LibraryRecord library_record(State& state, ProductScreen& w, long item) {
    tvx::LibraryRecord record;
    if (!w.library_open) return record;
    file_step(state, Step::read_library, library_file_number, [&] {
        record = tvx::read_library_record(state.machine.disk().random(library_file_number), item);
    });
    return record;
}

// Leaves the library open under library_file_number, because library_record reads from it for as
// long as the screen is up; SelectProducts closes it. A library that does not exist counts as zero
// products.
void open_library(State& state, ProductScreen& w) {
    const std::string path = quality_paths(state).library_file();
    file_step(state, Step::open_library, library_file_number, [&] {
        w.library_open =
            open_existing(state, library_file_number, path, tvx::LibraryRecord::length);
        w.library_count = w.library_open
                              ? tvx::product_count(state.machine.disk().random(library_file_number))
                              : 0;
    });
}

// Lists on from last_listed, up to twenty lines. With 45 products the calls show 1 to 20, 21 to 40
// and 41 to 45. A further call finds nothing left, so it neither blanks the rows nor resets
// page_line, and the last page stays in view.
void show_list_page(State& state, ProductScreen& w) {
    if (w.library_count > w.list.last_listed) {
        for (int row = 4; row <= 23; ++row) blank_at(state, row, 6, 38);
        w.list.page_line = 0;
    }
    while (w.list.page_line < 20 && w.library_count > w.list.last_listed) {
        ++w.list.page_line;
        ++w.list.last_listed;
        const tvx::LibraryRecord record = library_record(state, w, w.list.last_listed);
        // A deleted product keeps its line and number, since the number listed is the record's
        // position in the library and is what the user types as the item.
        const bool deleted = record.deleted();
        print_at(state, w.list.page_line + 3, 6,
                 tvx::format_template("###    \\              \\    \\      \\",
                                      {static_cast<double>(w.list.last_listed),
                                       deleted ? std::string("EMPTY") : record.ProductText,
                                       deleted ? std::string() : record.IdentificationText}));
    }
    if (w.library_count <= w.list.last_listed) print_at(state, 19, 49, "ALL PRODUCTS LISTED   ");
    // Clears what lies below a short later page: with five lines on it, rows 9 to 23.
    if (w.list.last_listed > 20)
        for (int row = w.list.page_line + 4; row <= 23; ++row) blank_at(state, row, 6, 38);
}

void panel_heads(State& state) {
    print_at(state, 2, 54, "SELECTED PRODUCTS");
    print_at(state, 3, 49, "No. PRODUCT           ID");
    print_at(state, 10, 49, "NEXT - PgDn   PREVIOUS - PgUp");
}

// Product k's line of the panel; the first product of a page blanks the page first.
void panel_line(State& state, int k) {
    const int line = (k - 1) % 5;
    if (line == 0)
        for (int row = 4; row <= 8; ++row) blank_at(state, row, 49, 30);
    const ProductEntry& entry = state.ProductTable[k];
    print_at(state, line + 4, 49,
             tvx::format_template(
                 "### \\              \\  \\      \\",
                 {static_cast<double>(entry.item), entry.product, entry.identification}));
}

// first should be 1 or 6, the top of a page, since panel_line blanks the old page only there.
void show_panel(State& state, int first, int last) {
    panel_heads(state);
    for (int k = first; k <= last; ++k) panel_line(state, k);
}

void clear_product_table(State& state) {
    for (ProductEntry& entry : state.ProductTable) entry = ProductEntry{};
}

// Starts the screen from nothing. The frame goes first because it clears the screen, and the
// library is opened before the list because the list needs its count and records.
void build_screen(State& state, ProductScreen& w) {
    SetScreenColours(state);
    // Forgets the list position and the panel page of the previous build, so both start at their
    // first page again.
    w = ProductScreen{};
    state.ScreenTitle = "PRODUCT SELECTION";
    DrawFrame(state);
    RestoreColours(state);
    print_at(state, 3, 5, "ITEM");
    print_at(state, 3, 17, "PRODUCT");
    print_at(state, 3, 30, "IDENTIFICATION");
    open_library(state, w);
    show_list_page(state, w);
    print_at(state, 15, 49, "*SELECT PRODUCTS FOR ANALYSIS*");
    print_at(state, 20, 49, "F1 Scroll Dn    F4 Reports");
    print_at(state, 21, 49, "F2 Exit         F5 Charact..s");
    print_at(state, 22, 49, "F3 Scroll Up    F6 Studies");
    print_at(state, 23, 49, "F7 Volume       F9 Clear   ");
    print_at(state, 24, 49, state.mvg() ? "F8 XBar R         " : "F8 Moving Range   ");
    // After F9 the table is emptied here, on the rebuild. Otherwise a selection kept from an
    // earlier visit is shown again, beginning with its first five products.
    if (state.ScreenKey == ScreenExit::clear) {
        clear_product_table(state);
        state.ProductCount = 0;
    } else if (state.ProductCount > 0) {
        show_panel(state, 1, std::min(5, state.ProductCount));
    }
}

// The caller makes sure there is room, since the count is raised before anything is stored. The
// selection counts from 1, and SelectedItems and ProductTable share the same index p.
void add_product(State& state, int item, const tvx::LibraryRecord& record) {
    const int p = ++state.ProductCount;
    state.SelectedItems[p] = item;
    ProductEntry& entry = state.ProductTable[p];
    entry = ProductEntry{};
    entry.product = record.ProductText;
    entry.identification = record.IdentificationText + "  ";
    entry.item = item;
    entry.letter = ' ';
    // One 'Y' for each characteristic in use, so all of them start out enabled.
    entry.enabled = std::string(static_cast<std::size_t>(record.char_count_used()), 'Y');
    entry.study_label = record.StudyLabel1;
    entry.study_total = record.study_count_used();
    entry.sample_size = record.sample_size_used();
    entry.reserved = record.LibraryNumber;
    entry.studies_selected = 0;
    for (const tvx::CharacteristicRecord& c :
         read_characteristics(state, item, record.char_count_used())) {
        std::string name = c.short_name();
        // Each name is cut or padded to exactly four characters, so names can be found by position
        // in the joined string: the third starts at offset 8.
        name.resize(4, ' ');
        entry.short_names += name;
    }
}

// What the item entry returns for a valid item; otherwise it returns the key's scan code.
constexpr char item_entered = 0;

// entry_loop acts on each of these keys; a key added here needs a case there as well.
std::string item_exit_keys() {
    using namespace pc::key;
    return pc::scan_list({f1, f2, f3, f4, f5, f6, f7, f8, f9, pgdn, pgup});
}

// The item entry; returns the scan code of the extended key that ended it, or `item_entered`
// with a valid `item`.
char item_entry(State& state, ProductScreen& w, int& item, tvx::LibraryRecord& record) {
    for (;;) {
        print_at(state, 13, 55, "ENTER ITEM:");
        // Every attempt starts with an empty three-place field, so a rejected number disappears
        // and the question is simply asked again.
        std::string text(3, tvx::glyph::fill);
        const std::string key = edit_field(state, 13, 68, text, 3, item_exit_keys(), "N");
        // Two bytes mean an extended key ended the field. Its scan code is not zero, so it cannot
        // be mistaken for item_entered.
        if (key.size() >= 2) return key[1];
        item = entered_number(text);
        // Also turns away a number that entered_number reduced to 0, and every number when the
        // library is empty.
        if (item < 1 || item > w.library_count) continue;
        record = library_record(state, w, item);
        if (!record.deleted()) return item_entered;
    }
}

void ask_volume(State& state) {
    print_at(state, 17, 49, "Enter Volume (A-J): ");
    const std::string key = tvx::WaitKey(state.machine);
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'J') {
        state.Volume = key;
        print_at(state, 17, 69, key);
        // Runs once the new letter is in state.Volume, as state is all it is given.
        prepare_volume(state);
    } else {
        state.Volume = "A";
    }
}

// Brings the panel to the page of the product just added. If products 1 to 5 are showing and the
// eighth is added, 6 to 8 are drawn and second_page is set. If the right page is already up, only
// the new line is printed.
void after_adding(State& state, ProductScreen& w) {
    if (state.ProductCount > 5 && !w.second_page) show_panel(state, 6, state.ProductCount);
    if (state.ProductCount > 5) w.second_page = true;
    panel_heads(state);
    panel_line(state, state.ProductCount);
}

// Runs the entry loop; true when the screen is to be built again, false to return.
bool entry_loop(State& state, ProductScreen& w) {
    // Each key goes through two switches. The first does the work that stays on this screen and
    // puts the yes/no question, which may change the key; the second acts on the key that remains
    // and decides whether to rebuild or leave.
    for (;;) {
        int item = 0;
        tvx::LibraryRecord record;
        char key = item_entry(state, w, item, record);
        switch (key) {
            case pc::key::f1:
            case pc::key::f3:
                scroll_list(state, w.list, key, [&] { show_list_page(state, w); });
                break;
            case pc::key::pgdn:
                // With five products or fewer there is no second page to turn to.
                if (state.ProductCount > 5 && !w.second_page) {
                    show_panel(state, 6, state.ProductCount);
                    w.second_page = true;
                }
                break;
            case pc::key::pgup:
                if (w.second_page) {
                    show_panel(state, 1, 5);
                    w.second_page = false;
                }
                break;
            case pc::key::f2:
            case pc::key::f7:
            case pc::key::f8:
            case pc::key::f9:
                // A "no" turns key into taken_back, which matches no case of the second switch, so
                // the loop asks for the next item.
                ConfirmYesNo(state, key);
                break;
            case item_entered:
                // Once the selection is full, a valid item is ignored and the entry goes on.
                if (state.ProductCount < max_products) {
                    add_product(state, item, record);
                    after_adding(state, w);
                }
                break;
            default:
                break;
        }
        switch (key) {
            case pc::key::f9:
                // The rebuild recognises this value and empties the product table, so only the
                // count is reset here.
                state.ScreenKey = ScreenExit::clear;
                state.ProductCount = 0;
                return true;
            case pc::key::f7:
                // Selected item numbers are positions in the current library and mean nothing in
                // another one, so the selection is dropped before the volume changes. F8 does the
                // same for the other kind.
                state.ProductCount = 0;
                clear_product_table(state);
                ask_volume(state);
                return true;
            case pc::key::f8:
                state.ProductCount = 0;
                clear_product_table(state);
                state.DatabaseKind = state.mvg() ? "CTL" : "MVG";
                // The new kind's directories and volume label, as after a new volume letter:
                // on a fresh disk the kind switched to may have none yet.
                prepare_volume(state);
                return true;
            case pc::key::f2:
                state.ScreenKey = ScreenExit::leave;
                return false;
            // F4, F5 and F6 leave without a question and keep the selection in state for the
            // screen that follows.
            case pc::key::f4:
                state.ScreenKey = ScreenExit::reports;
                return false;
            case pc::key::f5:
                state.ScreenKey = ScreenExit::characteristics;
                return false;
            case pc::key::f6:
                state.ScreenKey = ScreenExit::studies;
                return false;
            default:
                break;
        }
    }
}

}  // namespace

// Builds the screen and runs its entry loop until a key leads away; ScreenKey then tells the
// caller which one. The library is closed before every build because open_library opens it again
// under the same number, possibly for another volume or kind.
void SelectProducts(State& state) {
    ProductScreen w;
    do {
        state.machine.disk().close(library_file_number);
        build_screen(state, w);
    } while (entry_loop(state, w));
    state.machine.disk().close_all();
}

}  // namespace shortrun
