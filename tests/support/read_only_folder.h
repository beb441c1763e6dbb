// A folder whose files this test process may read but not write, put back when it goes: on a
// read-only file system where the test may mount one (as root), else files and folder without
// write permission (which root would write anyway). `reason` is the system's text a write gets.
#pragma once

#include <string>

namespace support {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::string folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool made() const { return made_; }  // false when neither way was open to the test
    const std::string& reason() const { return reason_; }

  private:
    std::string folder_;
    std::string reason_;
    bool mounted_ = false;
    bool made_ = false;
};

}  // namespace support
