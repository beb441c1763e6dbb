// Numbered files in one directory, "<prefix>NNNN.<extension>" (at least four digits): print
// jobs and transcript images. A number is in use when a file of that number exists with any of
// the given extensions.
//
// The highest number in use is found once, on the first use, and later numbers count on from
// the last one taken. Finding it costs the same in a folder of many thousand files as in an
// empty one: when number 1 is in use (a folder that only grows), it is found by doubling and
// halving over the numbers, a few dozen lookups; otherwise (an empty folder, or one whose first
// files were removed) by reading the folder. A number is taken by creating its file
// exclusively, so a file that appears meanwhile (another program writing into the same
// folder) is never written over: its number is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

class NumberedFiles {
  public:
    NumberedFiles(std::string dir, std::string prefix, std::vector<std::string> extensions);
    std::string name(int number, std::string_view extension) const;  // "job-0007.png"
    std::string path(int number, std::string_view extension) const;  // "<dir>/job-0007.png"
    bool in_use(int number) const;
    // The number after the highest one in use or taken. A directory that cannot be read counts
    // as empty (the exclusive creation still skips what is there).
    int next();
    void taken(int number) { next_ = number + 1; }

  private:
    std::string dir_, prefix_;
    std::vector<std::string> extensions_;
    int next_ = 0;  // 0 until the highest number was found
    int highest_in_use() const;
    int highest_listed() const;
};

// Creates the file `path` holding `bytes`, never replacing or following an existing name:
// false when the name exists. Throws std::system_error naming the path when the file cannot
// be created or written (a file that could not be written whole is removed again).
bool write_new_file(const std::string& path, std::string_view bytes);

}  // namespace pc
