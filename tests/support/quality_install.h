// A quality database for tests, written with the shared record codecs: the library, the
// characteristic files, the study files and the volume label file of one kind and volume in a
// folder of an installation, and the set-up file "SP.DAT" of the short-run program.
#pragma once

#include <string>
#include <vector>

#include "support/installation.h"
#include "tvx/quality_db.h"

namespace support {

class QualityDatabase {
  public:
    // The database of `kind` ("CTL" or "MVG"), volume `volume`, in the folder `folder` below
    // the installation's root ("" for the root: an empty DataPath).
    QualityDatabase(const Installation& install, std::string folder = "", std::string kind = "CTL",
                    char volume = 'A');

    // The library file, one record per product (item 1 first); the kind and volume folders
    // are made even for an empty library.
    void library(const std::vector<tvx::LibraryRecord>& records) const;
    void characteristics(int item, const std::vector<tvx::CharacteristicRecord>& records) const;
    // Study `study` of `item`: the header record, then one record per sample, each
    // 25 * char_count + 50 bytes.
    void study(int item, int study, const tvx::StudyHeaderRecord& header,
               const std::vector<tvx::SampleRecord>& samples, int char_count,
               int sample_size) const;
    // The volume label file: records 1 to 10 for volumes A to J.
    void labels(const std::vector<std::string>& labels) const;
    // Any bytes as a file of the database, named as the program names it ("CTLDATA\A\CTL-7").
    void raw(const std::string& dos_path, const std::string& bytes) const;

    // The program's names of the database files (DataPath empty).
    const tvx::QualityPaths& paths() const { return paths_; }
    // A database path as the program names it, relative to the installation's root.
    std::string file(const std::string& dos_path) const;

  private:
    const Installation& install_;
    std::string folder_;
    tvx::QualityPaths paths_;
};

// The "SP.DAT" line: data path, display type, colour scheme and the unused fourth item.
std::string sp_dat(const std::string& data_path, const std::string& display,
                   const std::string& scheme);

}  // namespace support
