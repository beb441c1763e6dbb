// The demo installation: configuration files, a quality database of both kinds on volumes A and
// B, a Weibull library in each layout, gauge files and transfer files ready to import. Built from
// a fixed seed, so the same bytes come out every time.
#pragma once

#include <filesystem>

#include "files.h"

namespace tvxdb {

// Adds every file of the demo installation under `dir` to `files`.
void build_demo(const std::filesystem::path& dir, FileSet& files);

// `tvxdb demo DIR [--force]`: refuses a non-empty DIR unless forced.
void write_demo(const std::filesystem::path& dir, bool force);

}  // namespace tvxdb
