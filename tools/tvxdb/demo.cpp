// The demo installation: the configuration files, then the databases of each kind.
#include "demo.h"

#include <memory>
#include <vector>

#include "demo_data.h"

namespace tvxdb {

void build_demo(const fs::path& dir, FileSet& files) {
    Random random(0x7A1E'C0DE'1994ull);
    files.add(dir / "SP.DAT", "\"\",\"C\",\"C\",\"1\"\r\n");
    files.add(dir / "WBL.CNF", "\"WDATA\\\",\"C\",\"RELIABILITY DEMO - TEST LAB 2\"\r\n");
    add_quality_demo(dir, files, random);
    add_weibull_demo(dir, files, random);
}

void write_demo(const fs::path& dir, bool force) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        throw Refused(dir.string() + " exists and is not a directory");
    if (fs::is_directory(dir, ec) && !fs::is_empty(dir, ec) && !force)
        throw Refused(dir.string() + " is not empty (use --force to write over it)");
    FileSet files;
    build_demo(dir, files);
    // Written over a database in use (--force), each is changed under its lock, as any change.
    std::vector<std::unique_ptr<DatabaseChange>> changes;
    for (const char* database : {"CTLDATA", "MVGDATA", "WDATA", "WOLD"})
        if (fs::is_directory(dir / database, ec))
            changes.push_back(std::make_unique<DatabaseChange>(dir / database));
    files.commit();
}

}  // namespace tvxdb
