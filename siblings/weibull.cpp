// The list shows one line per part and one per study below it, as many as fit on rows 5 to
// 23; the rest is counted on row 24. Only the records that are shown are read, so a damaged
// part count costs nothing.
#include <algorithm>

#include "pc/machine.h"
#include "siblings.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/journal.h"
#include "tvx/wbl_cnf.h"
#include "tvx/weibull_db.h"

namespace siblings {
namespace {

// Both rows are included, which leaves room for 23 - 5 + 1 = 19 lines.
constexpr int first_row = 5, last_row = 23;

// Tries a real open, so a file that exists but cannot be opened counts as missing too. The file is
// closed again because library_lines uses the same number 1.
bool library_exists(pc::Disk& disk, const std::string& path) {
    try {
        disk.open_input(1, path);
        disk.close(1);
        return true;
    } catch (const pc::Failure&) {
        disk.close_all();
        return false;
    }
}

// Record 1 is the header, so part n is read from record n + 1.
std::vector<std::string> library_lines(pc::Disk& disk, const std::string& path) {
    pc::RecordFile& file = disk.open_random_for_reading(1, path, tvx::library_record_length);
    tvx::LibraryHeader header = tvx::decode_library_header(file.read(1));
    std::vector<std::string> lines;
    const int rows = last_row - first_row + 1;
    int part = 1;
    // After the loop, part is the first one not read. With 10 parts of 3 studies each, a part
    // takes 4 lines, so the loop ends after part 5 with 20 lines and part at 6.
    for (; part <= header.PartCount && static_cast<int>(lines.size()) < rows; ++part) {
        tvx::PartRecord rec = tvx::decode_part(file.read(part + 1), header.layout());
        lines.push_back(std::to_string(part) + ". " + rec.PartNumber + "  " + rec.CharTested +
                        "  STUDIES:" + tvx::number_text(static_cast<float>(rec.PartStudyCount)));
        int study = 1;
        for (const tvx::StudyEntry& entry : rec.studies) {
            lines.push_back("      " + std::to_string(study++) + ". " + entry.StudyDate +
                            "  SIZE:" + tvx::number_text(static_cast<float>(entry.StudySize)));
        }
    }
    disk.close(1);
    // Cutting comes before the closing line is added, so that line lands on row 24. In the example
    // 20 lines become 19 and the last one says 5 more parts.
    if (static_cast<int>(lines.size()) > rows) lines.resize(rows);
    if (part <= header.PartCount)
        lines.push_back("... " + std::to_string(header.PartCount - part + 1) + " MORE PARTS");
    if (header.PartCount <= 0) lines.push_back("THE LIBRARY HOLDS NO PARTS");
    return lines;
}

void show_library(pc::Machine& machine, const tvx::WeibullConfig& config) {
    pc::Screen& screen = machine.screen();
    const std::string path = tvx::library_file_name(config.DataPath);
    print_at(screen, 3, 3, "DATA PATH: " + config.DataPath);
    if (!library_exists(machine.disk(), path)) {
        print_at(screen, first_row, 3, "NO LIBRARY.W UNDER THE DATA PATH");
        return;
    }
    tvx::roll_back(machine.disk(), config.DataPath);
    std::vector<std::string> lines;
    {
        // The shared lock covers just the reading; it ends with this block, before anything is
        // drawn, so writers do not wait for the screen.
        const pc::FolderLock reading =
            machine.disk().lock_folder(config.DataPath, pc::LockKind::shared);
        lines = library_lines(machine.disk(), path);
    }
    int row = first_row;
    // From column 3, 77 characters end at column 79, so a long line cannot wrap onto the next row.
    for (const std::string& line : lines) print_at(screen, row++, 3, line.substr(0, 77));
}

}  // namespace

int weibull(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "WEIBULL", "DATA ENTRY/ANALYSIS");
    try {
        show_library(machine, tvx::read_wbl_cnf(machine));
    } catch (const pc::Failure& failure) {
        // A failure inside library_lines skips its close, so file 1 may still be open here.
        machine.disk().close_all();
        print_at(screen, first_row, 3,
                 "CANNOT READ THE WEIBULL DATA: ERROR" +
                     tvx::number_text(static_cast<float>(failure.number())));
    }
    print_at(screen, 25, 3, "ANY KEY: BACK TO LIFEMENU");
    // try_start comes back only when LIFEMENU could not be started; its message then replaces the
    // prompt on row 25, and the next key tries again.
    for (;;) {
        tvx::WaitKey(machine);
        try_start(machine, "LIFEMENU");
    }
}

}  // namespace siblings
