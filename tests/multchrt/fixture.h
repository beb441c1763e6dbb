// MULTCHRT run in-process on a small quality database in a temporary folder: the hand-off block
// as a chained start leaves it, keys typed one by one, the screen kept at every key wait, and
// the program starts recorded instead of made.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/backend.h"
#include "pc/machine.h"
#include "support/fake_launcher.h"
#include "support/quality_install.h"
#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace multchrt_test {

// The screen as it was at one key wait.
struct Snapshot {
    pc::Mode mode;
    std::vector<std::string> rows;  // 25 rows of the text (or text shadow), 40 or 80 characters
    std::vector<std::uint8_t> pixels;
    int width_px = 0;
    int pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * width_px + x)]; }
    // The text at (row, col), `width` characters.
    std::string at(int row, int col, int width) const {
        return rows[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(col - 1),
                                                              static_cast<std::size_t>(width));
    }
};

struct RunResult {
    int status = -1;                    // the body's return, or 3 when the keys ran out
    int failure = 0;                    // the error number of a failure that ended the program
    std::string started;                // "chained start NAME" when it handed over
    std::optional<pc::HandOff> handed;  // the block handed over
    std::vector<Snapshot> waits;        // the screen at every key wait
    int print_jobs = 0;
};

// A characteristic record with a name, display digits and optional stored limits.
tvx::CharacteristicRecord characteristic(const std::string& name, int digits = 2, int decimals = 3);
// A sample with one block per entry; an empty entry has no data ("S").
tvx::SampleRecord sample(const std::vector<std::vector<float>>& values);

class Database : public support::Installation {
  public:
    Database();
    const std::string& dir() const { return dir_; }
    // Writes the characteristic file of `item` and its study `study` (CTLDATA, volume A).
    void product(int item, const std::vector<tvx::CharacteristicRecord>& chars, int sample_size,
                 const std::vector<tvx::SampleRecord>& samples, int study = 1);
    // Raw bytes as study `study` of `item`.
    void study_bytes(int item, int study, const std::string& bytes);
    // A block for product `item` as the manager fills it: volume A of CTLDATA under this
    // folder, the given characteristic count and sample size, display "C" unless told.
    tvx::HandOffBlock block(int item, int char_count, int sample_size,
                            const std::string& display = "C") const;
    // Runs MULTCHRT started chained with `block`.
    RunResult run(const tvx::HandOffBlock& block, const std::vector<std::string>& keys,
                  const std::string& faults = "") const;
    double lock_wait_s = 5;  // TALVEX_LOCK_WAIT of the runs

  private:
    const std::string dir_ = root.string();
    const support::QualityDatabase database_{*this};
};

}  // namespace multchrt_test
