// The quality database as the screens read it: every file is opened for one screen or one
// listing line and closed again; a file that does not exist reads as empty and is not created,
// so that looking at the database never changes it.
#include <algorithm>

#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/bytes.h"

namespace shortrun {

// Reads study and characteristic files into plain structures for the screens. Each reader does its
// disk work in the body handed to file_step, which runs it as a trap step and, on pc::Failure,
// closes the file number before throwing the failure on. Both readers reset their result inside
// the body, so nothing of a partial read survives if the body runs again.
void file_step(State& state, Step step, int number, const std::function<void()>& body) {
    state.trap.step(step, [&] {
        try {
            body();
        } catch (const pc::Failure&) {
            state.machine.disk().close(number);
            throw;
        }
    });
}

bool open_existing(State& state, int number, const std::string& path, int record_length) {
    pc::Disk& disk = state.machine.disk();
    try {
        disk.open_input(number, path);
    } catch (const pc::Failure& failure) {
        disk.close(number);
        if (failure.number() == pc::err::file_not_found) return false;
        throw;
    }
    disk.close(number);
    disk.open_random_for_reading(number, path, record_length);
    return true;
}

StudyInfo read_study(State& state, int p, int study) {
    const ProductEntry& entry = state.ProductTable[p];
    const std::string path = quality_paths(state).study_file(state.SelectedItems[p], study);
    const int length = tvx::quality_study_record_length(entry.char_count());
    StudyInfo info;
    // No change lands half-way under the reads of the study's count and header.
    pc::FolderLock reading;
    state.trap.step(Step::lock_study, [&] {
        reading = state.machine.disk().lock_folder(quality_paths(state).database_folder(),
                                                   pc::LockKind::shared);
    });
    file_step(state, Step::read_study, study_file_number, [&] {
        info = StudyInfo{};
        if (!open_existing(state, study_file_number, path, length)) return;
        pc::RecordFile& file = state.machine.disk().random(study_file_number);
        info.samples = static_cast<int>(std::min(tvx::sample_count(file), 32767L));
        if (tvx::study_deleted(file)) {
            info.date_started = "EMPTY";
        } else {
            info.date_started = tvx::get_text(file.read(2), 0, 10);
            info.attribute = tvx::read_study_header(file).StudyAttribute1;
        }
        state.machine.disk().close(study_file_number);
    });
    return info;
}

int study_sample_count(State& state, int p, int study) {
    return read_study(state, p, study).samples;
}

std::vector<tvx::CharacteristicRecord> read_characteristics(State& state, int item, int count) {
    std::vector<tvx::CharacteristicRecord> records;
    const std::string path = quality_paths(state).characteristic_file(item);
    file_step(state, Step::read_characteristics, char_file_number, [&] {
        // Sized before the open, so a missing file yields count blank records, not an empty
        // vector.
        records.assign(static_cast<std::size_t>(count), tvx::CharacteristicRecord{});
        if (!open_existing(state, char_file_number, path, tvx::CharacteristicRecord::length))
            return;
        pc::RecordFile& file = state.machine.disk().random(char_file_number);
        for (int c = 1; c <= count; ++c)
            records[static_cast<std::size_t>(c - 1)] = tvx::read_characteristic(file, c);
        state.machine.disk().close(char_file_number);
    });
    return records;
}

}  // namespace shortrun
