// A Weibull database for tests, written and read back with the shared record codecs: the part
// library "LIBRARY.W" and the study files W-p-s in a folder of an installation, in either
// layout, with every byte a test needs to control (counts that disagree with the data, header
// bytes that must survive a rewrite).
#pragma once

#include <string>
#include <vector>

#include "support/installation.h"
#include "tvx/weibull_db.h"

namespace support {

class WeibullDatabase {
  public:
    // The database in the folder `folder` below the installation's root ("" for the root).
    WeibullDatabase(const Installation& install, std::string folder)
        : install_(install), folder_(std::move(folder)) {}

    // LIBRARY.W: the header record, then the part records in `layout`.
    void library(const tvx::LibraryHeader& header, const std::vector<tvx::PartRecord>& parts,
                 tvx::Layout layout) const;
    // Study file W-part-study: `record1` (padded to a record), then record 2 and the value pages
    // for `values` (values.record2 holds the header bytes under N and the values).
    void study(int part, int study, const tvx::StudyValues& values, tvx::Layout layout,
               const tvx::Bytes& record1 = {}) const;
    // The same with N written as `stored_n` whatever the values are.
    void study_with_count(int part, int study, const tvx::StudyValues& values, tvx::Layout layout,
                          int stored_n) const;

    tvx::StudyValues read_study(int part, int study, tvx::Layout layout) const;
    tvx::PartRecord read_part(int part, tvx::Layout layout) const;

    // The path of a file of the database relative to the installation's root.
    std::string file(const std::string& name) const;

  private:
    const Installation& install_;
    std::string folder_;
    void write_study(int part, int study, const tvx::StudyRecords& records,
                     const tvx::Bytes& record1) const;
};

// A file's bytes as records of `length` bytes (the last one padded with zero bytes).
std::vector<tvx::Bytes> records_of(const std::string& bytes, std::size_t length);

}  // namespace support
