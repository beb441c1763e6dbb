// The two imports, from DIF and from an ASCII delimited file, with the value storing and the
// report they share. The imports read the source file as a stream, a chunk at a time
// (open_source), and collect the new values in memory; the study is written only after the last
// row was stored without fault.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifexchg {

namespace {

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
    tvx::print_at(s.machine.screen(), 5, 10, "Please wait while transferring data");
}

}  // namespace

ByteSource::Refill open_source(State& s, const std::string& name) {
    pc::Disk& disk = s.machine.disk();
    s.trap.step(Step::load_source, [&] {
        disk.close(2);
        disk.open_input(2, name);
    });
    return [&s](std::string& chunk) {
        // A failure part-way keeps what was read; F10 goes on from there.
        s.trap.step(Step::read_source, [&] {
            pc::TextInput& input = s.machine.disk().input(2);
            while (chunk.size() < source_chunk && !input.eof())
                chunk += static_cast<char>(input.read_char());
        });
    };
}

// Value k (from 1) of the study; the values before it are in memory already.
void StoreValue(State& s, int k) {
    const SourceField& id = s.fields[s.ItemMap[1]];
    if (id.type != 'T') {
        s.TransferStatus = 2;
        return;
    }
    tvx::StudyValues& v = s.values;
    const auto at = static_cast<std::size_t>(k - 1);
    v.TestValue.resize(at + 1);
    v.ValueState.resize(at + 1, ' ');
    // Only the first character is stored; a value without a state text of its own gets a blank.
    v.ValueState[at] = id.text.empty() ? ' ' : id.text[0];
    const SourceField& result = s.fields[s.ItemMap[2]];
    std::optional<float> value = checked_number(result.text);
    if (result.type != 'N' || !value) {
        s.TransferStatus = 3;
        return;
    }
    v.TestValue[at] = *value;
}

void TransferReport(State& s, int stored, int failing_row) {
    int status = static_cast<int>(s.TransferStatus);
    std::string line;
    if (status == 0) line = numbered("### RESULTS TRANSFERRED SUCCESSFULLY", stored);
    if (status == 2)
        line = numbered("FAIL/SUSPEND ID FIELD HAS WRONG TYPE, RESULT ###", failing_row);
    if (status == 3) line = numbered("RESULT FIELD HAS WRONG TYPE, RESULT ###", failing_row);
    if (status == 4) line = "Weibull Data File is full.  Cannot add more data.";
    if (status == 5) line = "UNABLE TO READ FIRST RECORD.  TRANSFER FAILED.";
    tvx::print_at(s.machine.screen(), 12, 10, line);
    // Rows are left out only of an import that was stored; after a fault nothing was added.
    if (s.left_out_flag && status == 0)
        tvx::print_at(s.machine.screen(), 14, 10,
                      numbered("Too much data to add.  Left out #### Results.", s.left_out));
    tvx::print_at(s.machine.screen(), 25, 10, "PRESS <Enter> to continue");
}

// ---- import from DIF ----

namespace {

void dif_transfer(State& s, const std::string& name) {
    please_wait(s);
    DifReader reader(open_source(s, name));
    std::optional<DifHeader> header = reader.header();
    long announced = header ? whole_fields(header->tuple_count) : 0;
    const pc::FolderLock lock = LockDatabase(s);
    ReadStudyValues(s);
    clear_status(s);
    const int n = value_count(s);
    if (n >= tvx::study_capacity) {
        s.TransferStatus = 4;
        return TransferReport(s, 0, 0);
    }
    long tuples = std::min<long>(announced, tvx::study_capacity);
    // Rows that do not fit are counted from what the file announces, so none goes unreported.
    if (n + announced > tvx::study_capacity) {
        s.left_out = static_cast<int>(n + announced - tvx::study_capacity);
        s.left_out_flag = true;
        tuples = tvx::study_capacity - n;
    }
    if (!header) s.TransferStatus = 5;
    long t = 1;
    for (; s.TransferStatus == 0 && t <= tuples; ++t) {
        if (read_dif_row(reader, s.field_count, s.fields) != RowResult::ok) {
            s.TransferStatus = 5;
            break;
        }
        int k = n + static_cast<int>(t);
        StoreValue(s, k);
        if (s.TransferStatus != 0) break;
        tvx::print_at(s.machine.screen(), 7, 10, numbered("Result Number ###", k));
        tvx::print_at(s.machine.screen(), 7, 40,
                      tvx::printed(s.values.TestValue[static_cast<std::size_t>(k - 1)]));
    }
    if (s.TransferStatus == 0) {
        StoreImport(s);
        clear_status(s);
    }
    s.machine.disk().close_all();
    TransferReport(s, static_cast<int>(tuples), static_cast<int>(t));
}

}  // namespace

void ImportDif(State& s) {
    std::string name;
    if (!ChooseTransferFile(s, 1, name)) return;
    start_import(s);
    DifReader reader(open_source(s, name));
    clear_status(s);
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
    while (!source.at_end()) {
        line = ParseDelimitedLine(source, fields);
        if (!line.empty) return true;
    }
    return false;
}

void delimited_transfer(State& s, const std::string& name) {
    please_wait(s);
    clear_status(s);
    ByteSource source(open_source(s, name));
    clear_status(s);
    // The values as they are under the lock: another program may have added some meanwhile.
    const pc::FolderLock lock = LockDatabase(s);
    ReadStudyValues(s);
    const int n = value_count(s);
    int room = std::max(tvx::study_capacity - n, 0);
    int m = 1;
    DelimitedLine line;
    while (m <= room && next_line(source, s.fields, line)) {
        StoreValue(s, n + m);
        if (s.TransferStatus != 0) break;
        tvx::print_at(s.machine.screen(), 7, 10, numbered("SAMPLE ###", m));
        ++m;
    }
    int stored = m - 1;
    if (s.TransferStatus == 0) {
        while (next_line(source, s.fields, line)) ++s.left_out;
        s.left_out_flag = s.left_out > 0;
        StoreImport(s);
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
    const int n = value_count(s);
    if (n >= tvx::study_capacity) {
        s.TransferStatus = 4;
        TransferReport(s, 0, 0);
        tvx::WaitKey(s.machine);
        return;
    }
    ByteSource source(open_source(s, name));
    clear_status(s);
    DelimitedLine line;
    if (!next_line(source, s.fields, line)) {
        s.TransferStatus = 5;
        TransferReport(s, 0, 0);
        tvx::WaitKey(s.machine);
        return;
    }
    s.field_count = line.field_count;
    if (!MapFields(s)) return;
    delimited_transfer(s, name);
    tvx::WaitKey(s.machine);
}

}  // namespace lifexchg
