// Numbered files in one directory, "<prefix>NNNN.<extension>" (at least four digits): print
// jobs and transcript images. The highest number there is read from the directory once, on
// the first use; later numbers count on from the last one taken, so a folder of many thousand
// jobs costs no more than an empty one. A number is taken by creating its file exclusively,
// so a file that appears meanwhile (another program printing into the same folder) is never
// written over: its number is skipped.
#pragma once

#include <string>
#include <string_view>

namespace pc {

class NumberedFiles {
  public:
    NumberedFiles(std::string dir, std::string prefix);
    std::string name(int number, std::string_view extension) const;  // "job-0007.png"
    std::string path(int number, std::string_view extension) const;  // "<dir>/job-0007.png"
    // The number after the highest one seen in the directory or taken since. A directory that
    // cannot be read counts as empty (the exclusive creation still skips what is there).
    int next();
    void taken(int number) { next_ = number + 1; }

  private:
    std::string dir_, prefix_;
    int next_ = 0;  // 0 until the directory was read
};

// Creates the file `path` holding `bytes`, never replacing or following an existing name:
// false when the name exists. Throws std::system_error naming the path when the file cannot
// be created or written (a file that could not be written whole is removed again).
bool write_new_file(const std::string& path, std::string_view bytes);

}  // namespace pc
