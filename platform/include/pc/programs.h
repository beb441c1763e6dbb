// Program starts. Every program is its own executable, named as the program.
//   - fresh start: the caller is replaced (execv) and nothing passes;
//   - chained start: the caller writes the hand-off file (mode 0600, under $XDG_RUNTIME_DIR or
//     /tmp), sets TALVEX_HANDOFF to it, keeps its open random files open across the exec, and
//     is replaced; the successor reads the file, adopts the files and deletes the file;
//   - a command line runs through /bin/sh -c with the TALVEX_PATH directories in front of PATH.
// The platform carries the hand-off items as ordered (name, value text) pairs and knows nothing
// of what they mean; common/ gives them their types.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

struct HandOffItem {
    std::string name;
    std::string value;  // the raw value: texts as bytes (unescaped), numbers as decimal text
};

struct HandOff {
    std::vector<HandOffItem> items;         // in block order, OpenFile lines excluded
    std::vector<std::array<int, 3>> files;  // (file number, descriptor, record length)
    const std::string* find(std::string_view name) const;
    void set(std::string_view name, std::string value);  // replaces or appends
};

// The hand-off file text: "Name=Value" lines, texts escaped (bytes below 32, "\" and 127 as
// \xHH), open files as "OpenFile=<number>,<descriptor>,<record length>". Item names are
// letters, digits and "_" ("OpenFile" is taken); another name throws std::invalid_argument.
std::string write_handoff_text(const HandOff& block);
// Throws std::invalid_argument with a message saying what is malformed.
HandOff read_handoff_text(std::string_view text);

// What the programs make of the items: throws std::invalid_argument naming an item that is not
// of its type. The platform knows the items' names and texts only; the programs' shared layer
// gives it this check.
using HandOffCheck = std::function<void(const HandOff&)>;

// The hand-off file. `write_handoff_file` writes the block to a new private file (mode 0600)
// under $XDG_RUNTIME_DIR or /tmp and returns its path; it fails with the write's error number.
// `take_handoff_file` reads and checks the file of a chained start (its open files must be open
// record files, and `check`, when given, must accept its items), then deletes it and removes
// TALVEX_HANDOFF; a file that cannot be read, is malformed or holds an item not of its type
// throws std::invalid_argument naming TALVEX_HANDOFF, with nothing deleted.
std::string write_handoff_file(const HandOff& block);
HandOff take_handoff_file(const std::string& path, const HandOffCheck& check = {});

// Reals in the shortest decimal form that reads back to the same single-precision value.
std::string shortest_float(float value);

// The directory of the running program's executable ("" when it cannot be read).
std::string program_dir();

// Looks a program up along the TALVEX_PATH directories; "" when not found.
std::string find_program(const std::vector<std::string>& path, std::string_view name);

}  // namespace pc
