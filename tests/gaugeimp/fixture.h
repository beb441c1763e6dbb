// GAUGEIMP run in-process on a small quality database in a temporary folder: product 1 of
// CTLDATA volume A with study 1, gauge files on drive G: (the folder's GAUGE), the hand-off
// block as KX-ENT leaves it, keys typed one by one, and the program starts recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/programs.h"
#include "support/installation.h"
#include "tvx/handoff.h"
#include "tvx/quality_db.h"

namespace gaugeimp_test {

// A gauge file: the header lines (line 10 "NUMBER OF READINGS" and the count from column 28),
// then each group's readings, its first line coded "01", the others "10", the reading from
// column 13. `count` is the number in line 10 (the readings' number when -1).
std::string gauge_file(const std::vector<std::vector<std::string>>& groups, int count = -1);
// `groups` groups of `size` readings "1.001", "1.002", ...
std::string gauge_file(int groups, int size);

// `bytes` bytes of binary garbage, the same for the same seed.
std::string garbage(std::uint32_t seed, int bytes);

// The keys of a typed text, one a key; named keys with key().
std::vector<std::string> typed(const std::string& text);
std::string key(int scan);  // an extended key by scan code
inline const std::string enter = "\r";

struct Run {
    int status = -1;      // the exit status when the program ended
    std::string started;  // "chained start KX-ENT" when it handed over
    std::optional<tvx::HandOffBlock> handed;
    std::vector<std::vector<std::string>> waits;  // rows 1 to 25 at every key wait
    std::vector<std::string> titles;              // the host title at every key wait
    // The text at (row, col) at key wait `wait` (-1: the last).
    std::string at(int wait, int row, int col, int width) const;
};

class Database : public support::Installation {
  public:
    // Product 1: characteristics with these decimal places, the sample size, and study 1 with
    // `samples` samples (each characteristic's readings 9.0).
    void product(const std::vector<int>& decimals, int sample_size, int samples = 0);
    void gauge(const std::string& name, const std::string& text) const {
        write("GAUGE/" + name, text);
    }
    tvx::HandOffBlock block() const;
    Run run(const std::vector<std::string>& keys, const std::string& faults = "") const;
    Run run(const tvx::HandOffBlock& block, const std::vector<std::string>& keys,
            const std::string& faults = "", bool kx_ent = true) const;

    std::string study_bytes() const { return read("CTLDATA/A/CTL-1.1"); }
    std::vector<tvx::SampleRecord> samples() const;
    std::vector<tvx::SampleFlagRecord> flags() const;

    int char_count = 0;
    int sample_size = 0;
    double lock_wait_s = 5;                                            // TALVEX_LOCK_WAIT of a run
    std::function<void(const std::vector<std::string>&)> at_key_wait;  // rows 1 to 25
};

// Keys that name files for the characteristics from the first field on ("" skips one), each
// ended by Enter, then F1.
std::vector<std::string> name_files(const std::vector<std::string>& names);

}  // namespace gaugeimp_test
