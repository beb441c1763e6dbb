// Saving: the readings of every characteristic cut into samples of the product's sample size,
// one SampleRecord per sample appended to the study (all with one date and time; "T" blocks
// with the readings rounded to the characteristic's decimal places, "S" blocks where a
// characteristic has no sample), then the sample-flag file brought up to the new samples. The
// two files change together: under the database's change lock, through its journal, so that
// whatever stops the save (a failure the trap ends, a full disk, a kill) leaves both as they were.
#include <algorithm>
#include <cmath>
#include <optional>

#include "gaugeimp.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/journal.h"
#include "tvx/print_at.h"

namespace gaugeimp {
namespace {

constexpr int characteristic_file_number = 2;
constexpr int study_file_number = 3;
constexpr int sample_flag_file_number = 4;

// What one import writes: n readings per sample, M samples, and the decimal places d(c).
struct Import {
    int n = 0;
    int samples = 0;
    std::array<int, 11> decimals{};
    long samples_before = 0;  // S0
};

// The size the files are cut by: the size measured in the last file read, the file of the
// last characteristic with a name; 0 when no file was named or the last one held no readings.
int cut_size(const State& s) {
    for (int c = s.char_count; c >= 1; --c)
        if (!tvx::trimmed(s.names[static_cast<std::size_t>(c)]).empty())
            return s.read[static_cast<std::size_t>(c)].measured_size;
    return 0;
}

int most_groups(const State& s) {
    int m = 0;
    for (int c = 1; c <= s.char_count; ++c)
        m = std::max(m, s.read[static_cast<std::size_t>(c)].groups);
    return m;
}

// A characteristic with fewer samples than the others is filled up with not-set readings.
void fill_up(State& s, const Import& im) {
    for (int c = 1; c <= s.char_count; ++c)
        s.read[static_cast<std::size_t>(c)].values.resize(
            static_cast<std::size_t>(im.samples * im.n), tvx::NotSetMarker);
}

void read_characteristics(State& s, Import& im) {
    pc::Disk& disk = s.machine.disk();
    pc::RecordFile* file = nullptr;
    s.trap.step(Step::open_characteristics, [&] {
        file = &disk.open_random(characteristic_file_number,
                                 s.paths().characteristic_file(s.block.ItemNumber),
                                 tvx::CharacteristicRecord::length);
    });
    for (int c = 1; c <= s.char_count; ++c) {
        tvx::CharacteristicRecord record;
        s.trap.step(Step::read_characteristic,
                    [&] { record = tvx::read_characteristic(*file, c); });
        tvx::copy_characteristic(s.block, record);
        im.decimals[static_cast<std::size_t>(c)] = record.DecimalPlaces;
    }
    disk.close(characteristic_file_number);
}

// Opens the study; one without its header record gets a blank header first, so that the
// samples land in records 2 onward.
pc::RecordFile& open_study(State& s, Import& im) {
    pc::Disk& disk = s.machine.disk();
    pc::RecordFile* study = nullptr;
    const int length = tvx::quality_study_record_length(s.char_count);
    s.trap.step(Step::open_study, [&] {
        study = &disk.open_random(study_file_number,
                                  s.paths().study_file(s.block.ItemNumber, s.block.StudyNumber),
                                  length);
    });
    im.samples_before = tvx::sample_count(*study);
    if (study->record_count() == 0)
        s.trap.step(Step::write_study_header,
                    [&] { study->write(1, tvx::encode_study_header({}, s.char_count)); });
    tvx::StudyHeaderRecord header;
    s.trap.step(Step::read_study_header, [&] { header = tvx::read_study_header(*study); });
    s.block.StudyAttribute1 = header.StudyAttribute1;
    s.block.StudyAttribute2 = header.StudyAttribute2;
    s.block.StudyAttribute3 = header.StudyAttribute3;
    return *study;
}

tvx::CharacteristicBlock sample_block(const State& s, const Import& im, int c, int sample) {
    const std::vector<float>& v = s.read[static_cast<std::size_t>(c)].values;
    const auto first = static_cast<std::size_t>((sample - 1) * im.n);
    tvx::CharacteristicBlock block;
    block.Measurement.fill(tvx::NotSetMarker);
    if (tvx::is_not_set(v[first])) {
        block.Flag = 'S';
        return block;
    }
    block.Flag = 'T';
    for (int k = 0; k < im.n; ++k) {
        const float reading = v[first + static_cast<std::size_t>(k)];
        block.Measurement[static_cast<std::size_t>(k)] =
            tvx::is_not_set(reading) ? reading
                                     : RoundTo(reading, im.decimals[static_cast<std::size_t>(c)]);
    }
    return block;
}

void write_samples(State& s, const Import& im, pc::RecordFile& study) {
    pc::Screen& screen = s.machine.screen();
    const std::string date = s.machine.clock().date_text();
    const std::string time = s.machine.clock().time_text().substr(0, 5);
    for (int row = 6; row <= 8; ++row) tvx::print_at(screen, row, 2, std::string(42, ' '));
    for (int sample = 1; sample <= im.samples; ++sample) {
        tvx::print_at(screen, 6, 10,
                      tvx::format_template("SAVING SAMPLE  ##", {static_cast<double>(sample)}));
        tvx::SampleRecord record;
        record.Date = date;
        record.Time = time;
        record.Remark = std::string(20, ' ');
        for (int c = 1; c <= s.char_count; ++c)
            record.blocks.push_back(sample_block(s, im, c, sample));
        s.trap.step(Step::write_sample,
                    [&] { tvx::append_sample(study, record, s.char_count, im.n); });
    }
}

void flag_record(State& s, pc::RecordFile& flags, long r) {
    tvx::SampleFlagRecord record;
    s.trap.step(Step::read_sample_flag, [&] { record = tvx::decode_sample_flag(flags.read(r)); });
    record.Flag = "N";
    record.Text = std::string(40, ' ');
    s.trap.step(Step::write_sample_flag, [&] { flags.write(r, tvx::encode_sample_flag(record)); });
}

void UpdateSampleFlags(State& s, const Import& im) {
    pc::RecordFile* flags = nullptr;
    s.trap.step(Step::open_sample_flags, [&] {
        flags = &s.machine.disk().open_random(
            sample_flag_file_number,
            s.paths().sample_flag_file(s.block.ItemNumber, s.block.StudyNumber),
            tvx::SampleFlagRecord::length);
    });
    if (flags->record_count() == 0)
        for (long r = 1; r <= im.samples_before; ++r) flag_record(s, *flags, r);
    for (long r = im.samples_before + 1; r <= im.samples_before + im.samples; ++r)
        flag_record(s, *flags, r);
    s.trap.step(Step::close_files, [&] { s.machine.disk().close_all(); });
}

// The quality database's folder (<KIND>DATA) as the journal names it, and a file's name in it.
std::string journal_folder(const State& s) {
    return s.paths().database_folder();
}
std::string name_in_folder(const State& s, const std::string& file) {
    return file.substr(journal_folder(s).size());
}

// The records the save writes, for the journal: the study's samples, and the flags: all up to
// the new samples when the flag file is empty (UpdateSampleFlags), else the new samples' ones.
std::vector<tvx::RecordWrite> save_writes(State& s, const Import& im, pc::RecordFile& study) {
    const tvx::QualityPaths p = s.paths();
    const int length = tvx::quality_study_record_length(s.char_count);
    const std::string study_name =
        name_in_folder(s, p.study_file(s.block.ItemNumber, s.block.StudyNumber));
    std::vector<tvx::RecordWrite> writes;
    const long first = study.record_count() + 1;
    for (long r = first; r < first + im.samples; ++r) writes.push_back({study_name, length, r, {}});
    const std::string flags_file = p.sample_flag_file(s.block.ItemNumber, s.block.StudyNumber);
    const std::string flags_name = name_in_folder(s, flags_file);
    const bool no_flags = s.machine.disk().entry(flags_file).bytes < tvx::SampleFlagRecord::length;
    for (long r = no_flags ? 1 : im.samples_before + 1; r <= im.samples_before + im.samples; ++r)
        writes.push_back({flags_name, tvx::SampleFlagRecord::length, r, {}});
    return writes;
}

}  // namespace

float RoundTo(float x, int d) {
    float scale = 1.0f;
    for (int k = 0; k < std::clamp(d, 0, 38); ++k) scale *= 10.0f;
    const float scaled = x * scale;
    // From 2^23 on a single-precision number has no fraction left to round away.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 8388608.0f) return x;
    const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
    const float shifted = scaled + 0.5f * sign;
    return std::trunc(shifted) / scale;
}

void SaveSamples(State& state) {
    Import im;
    im.n = cut_size(state);
    im.samples = most_groups(state);
    if (im.n != state.block.SampleSize) {
        state.marks.Status = status::database_size;
        state.marks.ProblemRow = 0;
        return;
    }
    fill_up(state, im);
    std::optional<tvx::Change> change;
    state.trap.step(Step::lock_database,
                    [&] { change.emplace(state.machine.disk(), journal_folder(state)); });
    read_characteristics(state, im);
    pc::RecordFile& study = open_study(state, im);
    state.trap.step(Step::write_journal,
                    [&] { change->journal_lengths({}, save_writes(state, im, study)); });
    write_samples(state, im, study);
    state.trap.step(Step::close_files, [&] { state.machine.disk().close(study_file_number); });
    UpdateSampleFlags(state, im);
    state.trap.step(Step::remove_journal, [&] { change->done(); });
}

}  // namespace gaugeimp
