// The four chart slots: what each shows after a key, its characteristic's definition from the
// characteristic file, and its series over the window of the newest 25 samples, read record by
// record from the study file (only the window's records are read, however long the study).
#include <vector>

#include "multchrt.h"
#include "pc/machine.h"

namespace multchrt {
namespace {

tvx::ChartDefinition not_available() {
    tvx::ChartDefinition d;
    d.name = "N/A" + std::string(12, ' ');
    return d;
}

// The samples of the window, oldest first; none when the study's length is not a whole number
// of its records (a file of another product's layout would read as nonsense).
std::vector<tvx::SampleRecord> read_window(State& s, pc::RecordFile& study, int char_count) {
    std::vector<tvx::SampleRecord> window;
    if (study.byte_length() % study.record_length() != 0) return window;
    const tvx::SampleWindow w = tvx::sample_window(tvx::sample_count(study));
    if (w.last < 1) return window;
    s.block.FirstSample = static_cast<int>(w.first);
    for (long k = w.first; k <= w.last; ++k)
        window.push_back(tvx::read_sample(study, k, char_count, s.sample_size));
    return window;
}

}  // namespace

tvx::QualityPaths quality_paths(const State& state) {
    const tvx::HandOffBlock& b = state.block;
    return {b.DataPath, b.DatabaseKind, b.Volume.empty() ? ' ' : b.Volume[0]};
}

void SlotAction(State& state, Action action) {
    for (int x = 1; x <= slot_count; ++x) {
        ChartSlot& slot = state.slots[static_cast<std::size_t>(x - 1)];
        switch (action) {
            case Action::init:
                slot.char_number = x;
                slot.view = View::xr;
                break;
            case Action::next:
                slot.char_number += slot_count;
                break;
            case Action::prev:
                if (slot.char_number > slot_count) slot.char_number -= slot_count;
                break;
            case Action::change:
                slot.view = slot.view == View::cp ? View::xr : View::cp;
                break;
            default:
                break;
        }
    }
}

void LoadSlotDefinitions(State& state) {
    pc::Disk& disk = state.machine.disk();
    const int char_count = usable_char_count(state.block);
    pc::RecordFile* file = nullptr;
    if (char_count > 0)
        file = &disk.open_random_for_reading(
            characteristic_file, quality_paths(state).characteristic_file(state.item_number),
            tvx::CharacteristicRecord::length);
    for (ChartSlot& slot : state.slots) {
        state.block.CharNumber = slot.char_number;
        if (slot.char_number > char_count) {
            slot.definition = not_available();
            continue;
        }
        const tvx::CharacteristicRecord record = tvx::read_characteristic(*file, slot.char_number);
        tvx::copy_characteristic(state.block, record);
        slot.definition = tvx::chart_definition(record);
    }
    if (file != nullptr) disk.close(characteristic_file);
}

void LoadWindow(State& state) {
    for (ChartSlot& slot : state.slots) slot.series = {};
    const int char_count = usable_char_count(state.block);
    if (char_count == 0 || state.block.StudyNumber < 1) return;
    pc::Disk& disk = state.machine.disk();
    // No change lands half-way under the reads of the window (a lock that stays held ends the
    // program with error 70, as any failing file operation does).
    const pc::FolderLock reading =
        disk.lock_folder(quality_paths(state).database_folder(), pc::LockKind::shared);
    pc::RecordFile& study = disk.open_random_for_reading(
        study_file, quality_paths(state).study_file(state.item_number, state.block.StudyNumber),
        tvx::quality_study_record_length(char_count));
    std::vector<tvx::SampleRecord> window;
    if (usable_sample_size(state.sample_size)) window = read_window(state, study, char_count);
    for (ChartSlot& slot : state.slots)
        if (!slot.not_available())
            slot.series = tvx::chart_series(window, slot.char_number, state.sample_size);
    disk.close(study_file);
}

}  // namespace multchrt
