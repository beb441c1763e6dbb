// The three transfers of the menu, and the field mapping, value storing and report that the
// two imports share. The imports read the source file into memory and parse it there; the
// study is written only after the last row was stored without fault.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace lifexchg {

namespace {

std::string repeat(int n, unsigned char c) {
    return std::string(static_cast<std::size_t>(n), static_cast<char>(c));
}

std::string numbered(const char* tmpl, long value) {
    return tvx::format_template(tmpl, {static_cast<double>(value)});
}

// delimited_transfer counts left_out up from its present value, and dif_transfer sets it only when
// rows do not fit, so both rely on this reset at the start of each import.
void start_import(State& s) {
    s.left_out = 0;
    s.left_out_flag = false;
    s.ItemMap = {};
}

// No fault so far. The error trap leaves its decision (2 after an expected failure of the
// file-name test, 0 after F10) in TransferStatus too, so the status is cleared after the
// trapped steps that come before it is tested; a stale decision must not read as a fault.
void clear_status(State& s) {
    s.TransferStatus = 0;
}

void please_wait(State& s) {
    s.machine.screen().cls();
    write_at(s, 5, 10, "Please wait while transferring data");
}

void write_line(State& s, const std::string& line) {
    s.trap.step(703, [&] { s.machine.disk().output(1).write_line(line); });
}

// Each line that dif_element gives for the value goes out in its own trapped step on file 1, which
// ExportDif must have opened before.
void write_element(State& s, int type, float number, const std::string& text) {
    for (const std::string& line : dif_element(type, number, text)) write_line(s, line);
}

}  // namespace

std::string load_source(State& s, const std::string& name) {
    std::string bytes;
    // The step closes file 2 and empties the buffer before it reads, so running it again starts
    // from the first byte and cannot append to a half-read copy.
    s.trap.step(401, [&] {
        pc::Disk& disk = s.machine.disk();
        disk.close(2);
        pc::TextInput& input = disk.open_input(2, name);
        bytes.clear();
        while (!input.eof()) bytes += static_cast<char>(input.read_char());
        disk.close(2);
    });
    return bytes;
}

// ---- export ----

void ExportDif(State& s) {
    std::string name;
    // The second argument tells the three transfers apart: 2 for this export, 1 for the DIF
    // import, 3 for the delimited import. On false, nothing has been read or opened yet.
    if (!ChooseTransferFile(s, 2, name)) return;
    write_at(s, 19, 55, " ** PLEASE WAIT ** ");
    write_at(s, 20, 55, "COPYING TALVEX DATA");
    write_at(s, 21, 55, "    TO DIF FILE    ");
    // The values must be in memory before the file is written, because the DIF header states the
    // number of samples ahead of the data.
    ReadStudyValues(s);
    pc::Disk& disk = s.machine.disk();
    s.trap.step(701, [&] {
        disk.close(1);
        disk.open_output(1, name);
    });
    const StudyValues& v = s.values;
    write_at(s, 7, 5, numbered("### SAMPLES TO TRANSFER", v.count));
    for (const std::string& line : dif_header(v.count)) write_line(s, line);
    // Samples are numbered from 1. Each becomes one DIF tuple: the BOT mark, the state as a text
    // element, then the value as a numeric element. With no samples the file holds only the header
    // and the closing EOD.
    for (int k = 1; k <= v.count; ++k) {
        write_at(s, 9, 5, numbered("TRANSFERING SAMPLE NO. ###", k));
        write_element(s, -1, 0, "BOT");
        write_element(s, 1, 0, v.ValueState[k]);
        write_element(s, 0, v.TestValue[k], "V");
    }
    write_element(s, -1, 0, "EOD");
    disk.close_all();
}

// ---- shared import steps ----

void StoreValue(State& s, int k) {
    // Stores the current row as result k, taking the columns from ItemMap: entry 1 is the
    // identifier, entry 2 the result. MapFields saw only the first row's types, so they are tested
    // again for every row. Success leaves TransferStatus as it was; callers must clear it
    // beforehand and test it afterwards.
    const SourceField& id = s.fields[s.ItemMap[1]];
    if (id.type != 'T') {
        s.TransferStatus = 2;
        return;
    }
    // The state is stored before the result is checked. If the result then fails, this entry stays
    // in memory beyond values.count, which the importers raise only after the last row.
    s.values.ValueState[k] = id.text;
    const SourceField& result = s.fields[s.ItemMap[2]];
    std::optional<float> value = checked_number(result.text);
    // A field marked numeric still fails when its text gives no number, so both conditions lead to
    // status 3.
    if (result.type != 'N' || !value) {
        s.TransferStatus = 3;
        return;
    }
    s.values.TestValue[k] = *value;
}

// Chooses the message by TransferStatus: stored counts only for status 0, failing_row only for 2
// and 3. The row is counted within the import, so a fault in the third row added to a study of 12
// reports 3, not 15. The prompt is only written here; the callers wait for the key.
void TransferReport(State& s, int stored, int failing_row) {
    int status = static_cast<int>(s.TransferStatus);
    std::string line;
    if (status == 0) line = numbered("### RESULTS TRANSFERRED SUCCESSFULLY", stored);
    if (status == 2)
        line = numbered("FAIL/SUSPEND ID FIELD HAS WRONG TYPE, RESULT ###", failing_row);
    if (status == 3) line = numbered("RESULT FIELD HAS WRONG TYPE, RESULT ###", failing_row);
    if (status == 4) line = "Weibull Data File is full.  Cannot add more data.";
    if (status == 5) line = "UNABLE TO READ FIRST RECORD.  TRANSFER FAILED.";
    write_at(s, 12, 10, line);
    // Rows are left out only of an import that was stored; after a fault nothing was added.
    if (s.left_out_flag && status == 0)
        write_at(s, 14, 10, numbered("Too much data to add.  Left out #### Results.", s.left_out));
    write_at(s, 25, 10, "PRESS <Enter> to continue");
}

namespace {

void draw_grid(State& s) {
    auto grid_row = [](unsigned char left, unsigned char fill, unsigned char joint,
                       unsigned char right) {
        std::string row(1, static_cast<char>(left));
        // Each of the five groups takes 3 + 1 + 10 + 1 = 15 cells, which with the left border
        // makes 76, columns 3 to 78. show_fields depends on these widths.
        for (int g = 1; g <= 5; ++g)
            row += repeat(3, fill) + repeat(1, joint) + repeat(10, fill) +
                   repeat(1, g == 5 ? right : joint);
        return row;
    };
    write_at(s, 1, 3, grid_row(201, 205, 209, 187));
    for (int row = 2; row <= 21; ++row) write_at(s, row, 3, grid_row(186, ' ', 179, 186));
    write_at(s, 22, 3, grid_row(200, 205, 207, 188));
}

void show_fields(State& s) {
    long shown = std::min<long>(s.field_count, max_fields);
    // Fields run down the grid, 20 to a group. Field 47 gives g = 46 / 20 + 1 = 3, row 46 % 20 + 2
    // = 8 and column 45 - 11 = 34; its text starts at column 38 and is cut to the 10 cells there.
    for (long f = 1; f <= shown; ++f) {
        long g = (f - 1) / 20 + 1;
        int row = static_cast<int>((f - 1) % 20 + 2);
        int column = static_cast<int>(15 * g - 11);
        const SourceField& field = s.fields[static_cast<std::size_t>(f)];
        write_at(s, row, column,
                 tvx::format_template("!##", {std::string(1, field.type), static_cast<double>(f)}));
        write_at(s, row, column + 4, field.text.substr(0, 10));
    }
}

// These codes belong to the mapping dialogue and differ in meaning from those of TransferReport,
// where 2 is a wrong identifier type. MapFields therefore sets TransferStatus back to 0 on both
// ways out.
const char* mapping_message(int status) {
    switch (status) {
        case 2:
            return "CAN'T USE THIS FUNCTION KEY";
        case 4:
            return "ITEM MUST BE TEXT";
        case 5:
            return "ITEM MUST BE NUMERIC";
        case 6:
            return "ITEM OUT OF RANGE";
        default:
            return "";
    }
}

}  // namespace

// Needs the first row in fields and its length in field_count. It asks for the identifier, then
// the result, and moves on only after a valid choice. True means both ItemMap entries are set;
// false means F2 was pressed, and the callers then leave without a report.
bool MapFields(State& s) {
    s.machine.screen().cls();
    draw_grid(s);
    show_fields(s);
    write_at(s, 23, 1,
             "THE FIRST SUBGROUP OF THE SOURCE FILE IS SHOWN. EACH FIELD IS NUMBERED AND");
    write_at(s, 24, 1,
             "MARKED AS <T>EXT OR <N>UMERIC. YOU WILL BE PROMPTED TO SELECT A FIELD NUMBER");
    write_at(s, 25, 1, "FOR EACH ITEM IN THE TALVEX DATA BASE.     PRESS <Enter> TO CONTINUE");
    tvx::WaitKey(s.machine);
    for (int row = 23; row <= 25; ++row) write_at(s, row, 1, std::string(78, ' '));
    if (s.field_count > max_fields)
        write_at(s, 24, 10, "ONLY THE FIRST 100 FIELDS ARE SHOWN AND USED.");
    // With no usable field every number is out of range, and F2 is the only way out of the loop.
    long usable = std::min<long>(s.field_count, max_fields);
    int item = 1;
    while (item <= 2) {
        write_at(s, 23, 10, std::string(40, ' '));
        write_at(s, 23, 10,
                 item == 1 ? "<= FAILURE / SUSPENDED IDENTIFIER: Text" : "<= RESULT: Numeric");
        write_at(s, 25, 10, std::string(68, ' '));
        write_at(s, 25, 10, "<##> Item");
        write_at(s, 25, 25, "<F2> Exit");
        tvx::BarResult entry = tvx::BarEntry(s.machine, 23, 3, 2, tvx::KeyboardStep::leave_locks);
        int status = 0;
        if (entry.KeyExit) {
            if (entry.KeyCode == key_f2) {
                s.last_key = key_f2;
                s.TransferStatus = 0;
                return false;
            }
            status = 2;
        } else {
            long f = tvx::round_half_even(tvx::entry_value(entry.EntryText));
            if (f > 0 && f <= usable) {
                char wanted = item == 1 ? 'T' : 'N';
                if (s.fields[static_cast<std::size_t>(f)].type == wanted) {
                    s.ItemMap[static_cast<std::size_t>(item)] = static_cast<int>(f);
                    ++item;
                } else {
                    status = item == 1 ? 4 : 5;
                }
            } else {
                status = 6;
            }
        }
        s.TransferStatus = static_cast<float>(status);
        std::string message = mapping_message(status);
        // The message is right-aligned to end at column 78, and an empty one wipes its
        // predecessor. The longest has 27 characters and starts at column 52, clear of the prompt
        // area blanked at the top of the loop (columns 10 to 49). A text over 35 characters would
        // make the padding length wrap around.
        write_at(s, 23, 44, std::string(35 - message.size(), ' ') + message);
    }
    s.TransferStatus = 0;
    s.last_key = 0;
    return true;
}

// ---- import from DIF ----

namespace {

void dif_transfer(State& s, const std::string& name) {
    please_wait(s);
    // The file is read again from the start because the row shown for the mapping is also the
    // first row to import.
    std::string bytes = load_source(s, name);
    DifReader reader(bytes);
    std::optional<DifHeader> header = reader.header();
    long announced = header ? whole_fields(header->tuple_count) : 0;
    ReadStudyValues(s);
    clear_status(s);
    int n = s.values.count;
    if (n >= capacity) {
        s.TransferStatus = 4;
        return TransferReport(s, 0, 0);
    }
    long tuples = std::min<long>(announced, capacity);
    // Rows that do not fit are counted from what the file announces, so none goes unreported.
    if (n + announced > capacity) {
        // With 5 places free and 8 rows announced, left_out becomes 3 and tuples 5.
        s.left_out = static_cast<int>(n + announced - capacity);
        s.left_out_flag = true;
        tuples = capacity - n;
    }
    // Set only after the test for room, so a full study reports 4 whatever the header is like.
    // Status 5 also keeps the loop below from starting.
    if (!header) s.TransferStatus = 5;
    long t = 1;
    for (; s.TransferStatus == 0 && t <= tuples; ++t) {
        if (read_dif_row(reader, s.field_count, s.fields) != RowResult::ok) {
            s.TransferStatus = 5;
            break;
        }
        // New results follow the existing ones: with 12 in the study, the third row becomes number
        // 15.
        int k = n + static_cast<int>(t);
        StoreValue(s, k);
        if (s.TransferStatus != 0) break;
        write_at(s, 7, 10, numbered("Result Number ###", k));
        write_at(s, 7, 40, tvx::printed(s.values.TestValue[k]));
    }
    if (s.TransferStatus == 0) {
        // The count is raised first because WriteStudyValues and UpdateStudySize are to work with
        // the enlarged study.
        s.values.count = n + static_cast<int>(tuples);
        WriteStudyValues(s);
        UpdateStudySize(s);
        clear_status(s);
    }
    s.machine.disk().close_all();
    // After a fault t is still the failing row, since both breaks skip the increment. Without one,
    // all the planned tuples were stored.
    TransferReport(s, static_cast<int>(tuples), static_cast<int>(t));
}

}  // namespace

// Makes two passes over the file: this one parses the header and first row for MapFields to show,
// and dif_transfer then imports everything from the beginning.
void ImportDif(State& s) {
    std::string name;
    if (!ChooseTransferFile(s, 1, name)) return;
    start_import(s);
    std::string bytes = load_source(s, name);
    clear_status(s);
    DifReader reader(bytes);
    std::optional<DifHeader> header = reader.header();
    s.field_count = header ? whole_fields(header->field_count) : 0;
    if (!header || read_dif_row(reader, s.field_count, s.fields) != RowResult::ok) {
        s.TransferStatus = 5;
        TransferReport(s, 0, 0);
    } else {
        if (!MapFields(s)) return;
        dif_transfer(s, name);
    }
    tvx::WaitKey(s.machine);
}

// ---- import from an ASCII delimited file ----

namespace {

// Parses lines up to the next one that is not empty; false when the data ends first.
bool next_line(ByteSource& source, SourceFields& fields, DelimitedLine& line) {
    // Empty lines are passed over here, so they count neither as stored rows nor as rows left out.
    while (!source.at_end()) {
        line = ParseDelimitedLine(source, fields);
        if (!line.empty) return true;
    }
    return false;
}

// n must be the count of the study already held in s.values, and below capacity; the study is not
// read again here.
void delimited_transfer(State& s, const std::string& name, int n) {
    please_wait(s);
    clear_status(s);
    std::string bytes = load_source(s, name);
    clear_status(s);
    ByteSource source(bytes);
    int room = capacity - n;
    int m = 1;
    DelimitedLine line;
    // Room is tested before next_line, so the first row that does not fit stays unread for the
    // count below. With room for 5 and 8 rows, m ends at 6, stored is 5 and left_out 3.
    while (m <= room && next_line(source, s.fields, line)) {
        StoreValue(s, n + m);
        if (s.TransferStatus != 0) break;
        write_at(s, 7, 10, numbered("SAMPLE ###", m));
        ++m;
    }
    int stored = m - 1;
    if (s.TransferStatus == 0) {
        while (next_line(source, s.fields, line)) ++s.left_out;
        s.left_out_flag = s.left_out > 0;
        s.values.count = n + stored;
        WriteStudyValues(s);
        UpdateStudySize(s);
        clear_status(s);
    }
    s.machine.disk().close_all();
    TransferReport(s, stored, m);
}

}  // namespace

void ImportDelimited(State& s) {
    std::string name;
    if (!ChooseTransferFile(s, 3, name)) return;
    start_import(s);
    ReadStudyValues(s);
    clear_status(s);
    int n = s.values.count;
    // Unlike the DIF import, a full study is reported before the source file is read or any field
    // is mapped.
    if (n >= capacity) {
        s.TransferStatus = 4;
        TransferReport(s, 0, 0);
        tvx::WaitKey(s.machine);
        return;
    }
    std::string bytes = load_source(s, name);
    clear_status(s);
    ByteSource source(bytes);
    DelimitedLine line;
    if (!next_line(source, s.fields, line)) {
        s.TransferStatus = 5;
        TransferReport(s, 0, 0);
        tvx::WaitKey(s.machine);
        return;
    }
    // The first line that is not empty fixes the number of fields offered for mapping.
    s.field_count = line.field_count;
    if (!MapFields(s)) return;
    delimited_transfer(s, name, n);
    tvx::WaitKey(s.machine);
}

}  // namespace lifexchg
