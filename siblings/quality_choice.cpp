// What the quality stand-ins know of the quality database: the settings of "SP.DAT", the
// products of a kind's library on a volume, and the hand-off block of one study as the manager
// fills it for a chained start. A library that is not there reads as empty and is not created.
#include <algorithm>

#include "pc/machine.h"
#include "siblings.h"
#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace siblings {
namespace {

// The library and the study file are both opened under this one number, so each helper closes it
// again before the next one opens its file.
constexpr int library_file_number = 1;

// The study header of a study file that exists; a blank one otherwise.
tvx::StudyHeaderRecord study_header(pc::Machine& machine, const tvx::QualityPaths& paths,
                                    const tvx::LibraryRecord& rec, const QualityChoice& choice) {
    pc::Disk& disk = machine.disk();
    const std::string path = paths.study_file(choice.item, choice.study);
    if (!disk.file_exists(path)) return {};
    // The record length follows from the product's characteristic count, so the library record has
    // to be read before its study file can be opened.
    pc::RecordFile& study = disk.open_random_for_reading(
        library_file_number, path, tvx::quality_study_record_length(rec.char_count_used()));
    tvx::StudyHeaderRecord header = tvx::read_study_header(study);
    disk.close(library_file_number);
    return header;
}

}  // namespace

tvx::SetupFile quality_setup(pc::Machine& machine) {
    try {
        return tvx::read_sp_dat(machine.disk());
    } catch (const pc::Failure&) {
        // This closes every open file, not just the settings file, so a caller should hold no file
        // open across this call.
        machine.disk().close_all();
        return {};
    }
}

tvx::QualityPaths quality_paths(pc::Machine& machine, const QualityChoice& choice) {
    return {quality_setup(machine).DataPath, choice.kind, choice.volume};
}

long library_size(pc::Machine& machine, const tvx::QualityPaths& paths) {
    pc::Disk& disk = machine.disk();
    if (!disk.file_exists(paths.library_file())) return 0;
    // The count is taken while the file is open, because the close below ends the use of the
    // record file.
    const long count = disk.open_random_for_reading(library_file_number, paths.library_file(),
                                                    tvx::LibraryRecord::length)
                           .record_count();
    disk.close(library_file_number);
    return count;
}

// The item is passed on unchecked, so keeping it in range is the caller's part, as list_library
// does with library_size. A pc::Failure from the read skips the close; list_library and
// start_chart answer it with close_all.
tvx::LibraryRecord library_record(pc::Machine& machine, const tvx::QualityPaths& paths, long item) {
    pc::Disk& disk = machine.disk();
    if (!disk.file_exists(paths.library_file())) return {};
    pc::RecordFile& library = disk.open_random_for_reading(
        library_file_number, paths.library_file(), tvx::LibraryRecord::length);
    tvx::LibraryRecord rec = tvx::read_library_record(library, item);
    disk.close(library_file_number);
    return rec;
}

std::string product_line(long item, const tvx::LibraryRecord& rec) {
    std::string line = std::to_string(item) + " ";
    // A deleted slot keeps its number in the list, so the numbers of the products after it still
    // match their records.
    if (rec.deleted()) return line + "EMPTY";
    return line + rec.ProductText + " " + rec.IdentificationText + "  " +
           std::to_string(rec.CharCount) + " CHARS, SAMPLE SIZE " + std::to_string(rec.SampleSize) +
           ", " + std::to_string(rec.StudyCount) + " STUDIES";
}

// The order is fixed: the settings give the data path, the path leads to the library record, and
// the record gives the length needed to read the study header. ReturnCode is left for the caller,
// as chart_block does when it sets 400.
tvx::HandOffBlock study_block(pc::Machine& machine, const QualityChoice& choice) {
    const tvx::SetupFile setup = quality_setup(machine);
    const tvx::QualityPaths paths{setup.DataPath, choice.kind, choice.volume};
    const tvx::LibraryRecord rec = library_record(machine, paths, choice.item);
    const tvx::StudyHeaderRecord header = study_header(machine, paths, rec, choice);
    tvx::HandOffBlock b;
    tvx::copy_product(b, rec);
    b.Volume = std::string(1, choice.volume);
    b.ItemNumber = choice.item;
    b.StudyNumber = choice.study;
    b.StudyAttribute1 = header.StudyAttribute1;
    b.StudyAttribute2 = header.StudyAttribute2;
    b.StudyAttribute3 = header.StudyAttribute3;
    b.CharNumber = 1;
    b.DataPath = setup.DataPath;
    b.DisplayType = setup.DisplayType;
    b.ColourScheme = setup.ColourScheme;
    b.DatabaseKind = choice.kind;
    b.Reserved27 = "KX-MAN";  // the manager's own items, carried through unchanged
    return b;
}

// The result goes into file paths, so only the two known kinds and the volumes A to J are taken
// over. A block with kind "XYZ", volume "K" and item -2 gives "CTL", 'A' and 0.
QualityChoice choice_of(const tvx::HandOffBlock& b) {
    QualityChoice c;
    if (b.DatabaseKind == "CTL" || b.DatabaseKind == "MVG") c.kind = b.DatabaseKind;
    if (b.Volume.size() == 1 && b.Volume[0] >= 'A' && b.Volume[0] <= 'J') c.volume = b.Volume[0];
    // Negative numbers become 0, which means none; there is no upper bound here.
    c.item = std::max(b.ItemNumber, 0);
    c.study = std::max(b.StudyNumber, 0);
    return c;
}

}  // namespace siblings
