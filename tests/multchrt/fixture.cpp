/*
 * Builds the records and files of a small quality database and runs MULTCHRT on them. Records from
 * characteristic and sample go to disk through product, block describes them to the program, and
 * run turns whatever happens into a RunResult. The files must be written before run, which reads
 * them through the block's path. The block's counts are given separately from the files, so a test
 * can make the two disagree.
 */
#include "fixture.h"

#include <filesystem>

#include "multchrt.h"
#include "support/fake_machine.h"
#include "support/run_program.h"
#include "tvx/bytes.h"

namespace multchrt_test {
namespace fs = std::filesystem;

namespace {

// The screen at a key wait: its mode, its 25 rows of text and its pixels.
Snapshot snapshot(const pc::Screen& screen) {
    // The framebuffer is copied, since the screen goes on changing after the wait; the rows start
    // empty and are filled below.
    Snapshot s{screen.mode(), {}, screen.framebuffer(), screen.info().width_px};
    for (int row = 1; row <= 25; ++row) {
        std::string text;
        for (int col = 1; col <= screen.info().columns; ++col)
            text += static_cast<char>(screen.cell(row, col).ch);
        s.rows.push_back(text);
    }
    return s;
}

}  // namespace

tvx::CharacteristicRecord characteristic(const std::string& name, int digits, int decimals) {
    tvx::CharacteristicRecord r;
    r.CharName = name;
    // Pads or cuts the name to exactly 15 characters: "C1" gets 13 blanks, and the tests expect
    // names handed over in that width.
    r.CharName.resize(15, ' ');
    r.CharDescription = "MM        ";
    r.DigitsLeft = digits;
    r.DecimalPlaces = decimals;
    r.StoredValues.fill(tvx::NotSetMarker);
    return r;
}

tvx::SampleRecord sample(const std::vector<std::vector<float>>& values) {
    tvx::SampleRecord s;
    s.Date = "01-02-2026";
    s.Time = "10:20";
    for (const auto& v : values) {
        tvx::CharacteristicBlock b;
        b.Flag = v.empty() ? 'S' : 'T';
        // Readings not given stay marked as not set: {7} fills only Measurement[0]. An entry must
        // not hold more values than Measurement has room for.
        b.Measurement.fill(tvx::NotSetMarker);
        for (std::size_t k = 0; k < v.size(); ++k) b.Measurement[k] = v[k];
        s.blocks.push_back(b);
    }
    return s;
}

Database::Database() {
    fs::create_directories(root / "CTLDATA" / "A");
    fs::create_directories(root / "MVGDATA" / "A");
}

void Database::product(int item, const std::vector<tvx::CharacteristicRecord>& chars,
                       int sample_size, const std::vector<tvx::SampleRecord>& samples, int study) {
    database_.characteristics(item, chars);
    // The study is laid out for as many characteristics as chars holds, whatever count a block
    // later claims.
    database_.study(item, study, {}, samples, static_cast<int>(chars.size()), sample_size);
}

void Database::study_bytes(int item, int study, const std::string& bytes) {
    database_.raw(database_.paths().study_file(item, study), bytes);
}

tvx::HandOffBlock Database::block(int item, int char_count, int sample_size,
                                  const std::string& display) const {
    tvx::HandOffBlock b;
    b.Volume = "A";
    b.ItemNumber = item;
    b.StudyNumber = 1;
    // Tests that hand over expect this 2 back, even after paging or zooming.
    b.CharNumber = 2;
    b.CharCount = char_count;
    b.SampleSize = sample_size;
    b.DataPath = dir_ + "/";
    b.DisplayType = display;
    b.DatabaseKind = "CTL";
    return b;
}

RunResult Database::run(const tvx::HandOffBlock& block, const std::vector<std::string>& keys,
                        const std::string& faults) const {
    RunResult result;
    pc::Settings settings;
    settings.faults = faults;
    settings.lock_wait_s = lock_wait_s;
    settings.printer = dir_ + "/printer";
    fs::create_directories(settings.printer);
    // Types the keys and keeps the screen at every wait; no keys left ends the program with 3.
    auto backend = std::make_unique<support::ScriptBackend>(keys);
    // The callback must be set before the backend is moved into the machine; result is declared
    // first, so it outlives both.
    backend->on_wait = [&result](const pc::Screen& screen) {
        result.waits.push_back(snapshot(screen));
    };
    auto owned = std::make_unique<support::FakeLauncher>();
    // Ownership passes to the machine below, so this reference is kept to read the handed-over
    // block while the machine is still alive.
    support::FakeLauncher& launcher = *owned;
    launcher.installed = {"CTL-MAN", "MVG-MAN", "KX-ENT", "KX-OPER"};
    pc::Machine machine("MULTCHRT", settings, std::move(backend), std::move(owned));
    machine.take_over(tvx::write_handoff_block(block));
    // A start or a failure leaves status at -1; a return or a ProgramExit sets it.
    try {
        result.status = multchrt::run(machine);
    } catch (const support::ProgramStarted& started) {
        result.started = started.start;
        result.handed = launcher.handed_over;
    } catch (const pc::ProgramExit& e) {
        result.status = e.status;
    } catch (const pc::Failure& f) {
        result.failure = f.number();
    }
    // The folder belongs to the database and is not emptied here, so a second run on the same
    // Database counts earlier pages too.
    for (const auto& entry : fs::directory_iterator(settings.printer))
        result.print_jobs += entry.path().extension() == ".png";
    return result;
}

}  // namespace multchrt_test
