// The rollback journal's text on arbitrary lines: a journal is refused or read, never anything
// else; every journal read names only files inside its folder, and writes back to the same lines.
#include <cstdlib>
#include <string>
#include <vector>

#include "tvx/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the last line's end
    const std::optional<tvx::Journal> journal = tvx::parse_journal(lines);
    if (!journal) return 0;
    for (const tvx::JournalFile& f : journal->files) {
        if (f.name.empty() || f.name[0] == '/' || f.name[0] == '\\' ||
            f.name.find(':') != std::string::npos)
            std::abort();
        std::string part;
        for (char c : f.name + "/") {
            if (c != '/' && c != '\\') {
                part += c;
                continue;
            }
            if (part.empty() || part == "." || part == "..") std::abort();
            part.clear();
        }
    }
    for (const tvx::JournalRecord& r : journal->records)
        if (r.file >= journal->files.size() ||
            r.old_bytes.size() != static_cast<std::size_t>(journal->files[r.file].record_length))
            std::abort();
    const std::optional<tvx::Journal> again = tvx::parse_journal(tvx::journal_lines(*journal));
    if (!again || tvx::journal_lines(*again) != tvx::journal_lines(*journal)) std::abort();
    return 0;
}
