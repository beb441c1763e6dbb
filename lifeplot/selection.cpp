// Part selection and study selection: how many parts, which parts of LIBRARY.W, then for each
// chosen part how many and which of its studies. Every chosen study becomes one plot.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "lifeplot.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifeplot {

namespace {

// Shared by open_library, the record reads and close_library, so each open must be matched by a
// close before the next one.
constexpr int library_file = 1;
// A library of up to 16 parts is listed whole from row 10; a longer one is shown 12 parts at a
// time inside the main box, paged with PgUp and PgDn.
constexpr int whole_list = 16;
// Twelve parts fill rows 10 to 21.
constexpr int page_parts = 12;

const std::array<const char*, 5> ordinals{"FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};

// Clamping keeps the index inside the five words: 0 gives FIRST and 9 gives FIFTH.
std::string ordinal(int i) {
    return ordinals[static_cast<std::size_t>(std::clamp(i, 1, 5) - 1)];
}

enum class Field { value, back, repeat, page_up, page_down };

// Sets `value` only when text was entered; after a key exit it keeps what it had. Keys other than
// F2, PgUp and PgDn come back as repeat, which the callers answer by asking again.
Field entry(State& s, int row, int col, int width, float& value) {
    const tvx::BarResult r = tvx::BarEntry(s.machine, row, col, width);
    if (!r.KeyExit) {
        value = static_cast<float>(tvx::entry_value(r.EntryText));
        return Field::value;
    }
    if (r.KeyCode == pc::key::f2) return Field::back;
    if (r.KeyCode == pc::key::pgup) return Field::page_up;
    if (r.KeyCode == pc::key::pgdn) return Field::page_down;
    return Field::repeat;
}

tvx::Bytes read_library_record(State& s, long record) {
    tvx::Bytes bytes;
    s.trap.step(Step::read_library,
                [&] { bytes = s.machine.disk().random(library_file).read(record); });
    return bytes;
}

// Opens LIBRARY.W and reads its header; the part count is taken as at most the part records
// the file holds (a negative count lists nothing).
int open_library(State& s) {
    const std::string name = tvx::library_file_name(s.config.DataPath);
    s.trap.step(Step::open_library, [&] {
        s.machine.disk().open_random_for_reading(library_file, name, tvx::library_record_length);
    });
    const tvx::LibraryHeader header = tvx::decode_library_header(read_library_record(s, 1));
    // read_part and the study list decode by this layout, so the header has to be read before any
    // part.
    s.layout = header.layout();
    long records = 0;
    s.trap.step(Step::read_library,
                [&] { records = s.machine.disk().random(library_file).record_count(); });
    return tvx::usable_part_count(header, records);
}

void close_library(State& s) {
    s.trap.step(Step::close_library, [&] { s.machine.disk().close(library_file); });
}

// Record 1 is the header, so part 1 is in record 2 and part n in record n + 1.
tvx::PartRecord read_part(State& s, int position) {
    return tvx::decode_part(read_library_record(s, position + 1), s.layout);
}

void count_box(State& s, const char* what, int most) {
    // The std::string makes this a comparison of characters; two plain pointers would be compared
    // by address.
    tvx::print_at(s.machine.screen(), 6, 18,
                  what == std::string("PARTS") ? "PART SELECTION" : "STUDY SELECTION");
    tvx::print_at(s.machine.screen(), 11, 58, std::string("HOW MANY ") + what);
    tvx::print_at(s.machine.screen(), 12, 58, "ON ONE GRAPH");
    tvx::print_at(s.machine.screen(), 13, 58,
                  "SELECT(MAX." + tvx::printed(static_cast<float>(most)) + ")");
}

// The count field: true with an accepted count, false after F2.
bool take_count(State& s, int col, int most, float& count) {
    for (;;) {
        const Field f = entry(s, 13, col, 1, count);
        if (f == Field::back) return false;
        if (f == Field::value && count_accepted(count, most)) return true;
    }
}

// `first` is the position shown on row 10. With 30 parts and first = 25, parts 25 to 30 appear on
// rows 10 to 15.
void list_parts(State& s, int part_count, int first) {
    const bool paged = part_count > whole_list;
    const int shown = paged ? page_parts : whole_list;
    if (paged) {
        // A short last page would otherwise leave rows of the page before it standing below its
        // own.
        for (int row = 10; row < 10 + page_parts; ++row)
            tvx::print_at(s.machine.screen(), row, 2, std::string(46, ' '));
        tvx::print_at(s.machine.screen(), 23, 2, "PgUp/PgDn: MORE PARTS");
    }
    for (int i = first; i <= part_count && i < first + shown; ++i) {
        const tvx::PartRecord part = read_part(s, i);
        tvx::print_at(s.machine.screen(), 10 + i - first, 6,
                      tvx::format_template("##     \\              \\     \\        \\",
                                           {double(i), part.PartNumber, part.CharTested}));
    }
}

// Part selection; false when F2 leads back to the set-up screen.
bool part_selection(State& s) {
    const int most = max_parts(s.setup.PlotCount, s.setup.TheoreticalLine);
    tvx::ScreenFrame(s.machine.screen(), 2, s.config.HeadingText);
    count_box(s, "PARTS", most);
    float wanted = 0;
    if (!take_count(s, 73, most, wanted)) return false;
    tvx::print_at(s.machine.screen(), 8, 7,
                  "#" + std::string(9, ' ') + "PART NO." + std::string(8, ' ') + "CHAR. TESTED");
    tvx::print_at(s.machine.screen(), 9, 2, std::string(46, '_'));
    // The library stays open during the whole entry, because paging and each accepted number read
    // from it. Both ways out below close it.
    const int part_count = open_library(s);
    int first = 1;
    list_parts(s, part_count, first);
    // Positions above 99 need a wider field than the usual two cells.
    const int width = std::max(2, static_cast<int>(std::to_string(part_count).size()));
    // Part selection can run again after F2 in a study selection, so earlier choices are dropped
    // first.
    s.parts.clear();
    for (int i = 1; i <= count_asked(wanted); ++i) {
        tvx::print_at(s.machine.screen(), 16 + i, 51, ordinal(i) + " SELECTION NO.:");
        for (;;) {
            float value = 0;
            const Field f = entry(s, 16 + i, 73, width, value);
            if (f == Field::back) {
                close_library(s);
                return false;
            }
            if (part_count > whole_list && (f == Field::page_up || f == Field::page_down)) {
                const int step = f == Field::page_down ? page_parts : -page_parts;
                const int next = first + step;
                // `first` moves only when the new page starts inside the library. With 30 parts
                // PgDn goes 1, 13, 25 and then stays, as 37 is past the end; PgUp from 1 would
                // give -11 and is ignored.
                if (next >= 1 && next <= part_count) list_parts(s, part_count, first = next);
                continue;
            }
            if (f != Field::value) continue;
            // The number is rounded before the range test, so 2.5 selects part 2. The same part
            // may be chosen more than once.
            const long position = tvx::round_half_even(value);
            if (position < 1 || position > part_count) continue;
            const tvx::PartRecord part = read_part(s, static_cast<int>(position));
            // The study list starts empty; study_selection fills it later.
            s.parts.push_back({static_cast<int>(position), part.PartNumber, part.CharTested, {}});
            break;
        }
    }
    close_library(s);
    return true;
}

enum class Studies { chosen, back };

// Takes the studies of one part. `remaining` is the number of plots still free and is shared by
// all chosen parts through the reference.
Studies study_selection(State& s, PartChoice& choice, int& remaining) {
    tvx::ScreenFrame(s.machine.screen(), 3, s.config.HeadingText, choice.PartNumber,
                     choice.CharTested);
    count_box(s, "STUDIES", remaining);
    float n = 0;
    if (!take_count(s, 74, remaining, n)) return Studies::back;
    // Reduced as soon as the count is accepted: with 5 free and 2 wanted, the next part is offered
    // 3. F2 further down does not give them back; selection_screens starts from the full number
    // again.
    remaining = remaining_after(remaining, n);
    tvx::print_at(s.machine.screen(), 8, 7,
                  "#" + std::string(8, ' ') + "DATE" + std::string(7, ' ') + "SIZE");
    tvx::print_at(s.machine.screen(), 9, 2, std::string(46, '_'));
    // One record holds everything the list needs, so the library is closed again before the user
    // types.
    open_library(s);
    const tvx::PartRecord part = read_part(s, choice.position);
    close_library(s);
    const int studies = tvx::usable_study_count(part.PartStudyCount, s.layout);
    // The current layout gets a size column of three digits, the older one of two.
    const char* tmpl = s.layout == tvx::Layout::current ? "##     \\        \\     ###"
                                                        : "##     \\        \\     ##";
    // The second bound keeps the index inside the stored entries if the usable count is larger.
    for (int j = 1; j <= studies && j <= static_cast<int>(part.studies.size()); ++j) {
        const tvx::StudyEntry& e = part.studies[static_cast<std::size_t>(j - 1)];
        tvx::print_at(s.machine.screen(), 9 + j, 6,
                      tvx::format_template(tmpl, {double(j), e.StudyDate, double(e.StudySize)}));
    }
    choice.StudyChoice.clear();
    for (int k = 1; k <= count_asked(n); ++k) {
        tvx::print_at(s.machine.screen(), 16 + k, 51, ordinal(k) + " SELECTION NO.:");
        for (;;) {
            float value = 0;
            const Field f = entry(s, 16 + k, 73, 2, value);
            if (f == Field::back) return Studies::back;
            if (f != Field::value) continue;
            const long position = tvx::round_half_even(value);
            if (position < 1 || position > studies) continue;
            choice.StudyChoice.push_back(static_cast<int>(position));
            break;
        }
    }
    return Studies::chosen;
}

}  // namespace

// F2 in the part selection leaves with false; F2 in any study selection starts over at the part
// selection. True means every chosen part has its studies.
bool selection_screens(State& state) {
    for (;;) {
        if (!part_selection(state)) return false;
        // Set anew on each pass, so plots used up in an abandoned round are free again.
        int remaining = max_parts(state.setup.PlotCount, state.setup.TheoreticalLine);
        bool chosen = true;
        for (PartChoice& choice : state.parts) {
            if (study_selection(state, choice, remaining) == Studies::back) {
                chosen = false;
                break;
            }
        }
        if (chosen) return true;
    }
}

// A PlotCount of 5 with a theoretical line leaves 4; a PlotCount of 1 with one leaves 0.
int max_parts(float plot_count, char theoretical_line) {
    return static_cast<int>(tvx::round_half_even(plot_count)) - (theoretical_line == 'Y' ? 1 : 0);
}

// With `most` at 3, 2.7 is accepted and 3.4 is not; no rounding takes place first.
bool count_accepted(float value, int most) {
    return value >= 1 && value <= static_cast<float>(most);
}

// A FOR loop from 1 to the count runs over the whole part of it.
int count_asked(float value) {
    return static_cast<int>(std::floor(value));
}

// The count is subtracted unrounded and the result rounded: 5 less 2.7 is 2.3, which leaves 2,
// although count_asked(2.7) asks for only 2 selections.
int remaining_after(int remaining, float count) {
    return static_cast<int>(tvx::round_half_even(static_cast<double>(remaining) - count));
}

}  // namespace lifeplot
