#include "cli.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>

#include "demo.h"
#include "files.h"
#include "show.h"
#include "transfer.h"

namespace tvxdb {

const char* const help_text =
    R"(tvxdb: build a demo installation, show database files, convert studies to and from CSV.

  tvxdb demo DIR [--force]
      Writes the demo installation into DIR (created when missing): SP.DAT, WBL.CNF, the
      quality databases CTLDATA and MVGDATA (volumes A and B), the Weibull libraries WDATA
      (current layout) and WOLD (older layout), gauge files in GAUGE, and SEALTEST.DIF and
      SEALTEST.TXT to import. The same bytes every time. A DIR that is not empty is refused
      unless --force is given.

  tvxdb show [--json] FILE
      Prints every record of FILE field by field. The file is recognised by its name:
      SP.DAT, WBL.CNF, Vol-LBL, CTL-LIB.A (library), CTL-7 (characteristics), CTL-7.3 (study;
      reads CTL-LIB.<volume> one folder up for its layout), CTLX-7.3 (sample flags), the same
      for MVG, LIBRARY.W and W-2-1 (Weibull study; reads LIBRARY.W beside it). Unset values
      show as "not set" (null in JSON).

  tvxdb export-csv STUDY [CSV] [--force]
      Writes a study to CSV (standard output when CSV is missing or "-"). An existing CSV
      file is refused unless --force is given.
        quality study (CTL-7.3, MVG-2.1): header  sample,date,time,remark  then for each
          characteristic c:  cC flag,cC x1,...,cC xN  (N = the sample size); one row per
          sample; flag T = measured (at least one measurement; an empty one is a missing
          reading), S = no data (all its measurements empty).
        Weibull study (W-2-1): header  value,state ; one row per value; state C = suspended,
          any other character = failure.

  tvxdb import-csv CSV STUDY [--append]
      Reads CSV (same columns as export-csv) into STUDY. Every row is checked first: one bad
      row refuses the whole file with its row and line number, and nothing is written. The
      study must be empty or absent unless --append is given. A quality study one past the
      product's study count becomes a new study; a Weibull study must be listed in LIBRARY.W
      (current layout, at most 240 values); its size in the library is updated. CSV may have
      quoted fields, blank lines, a byte order mark, CR LF or LF line ends.

  FILE, STUDY and CSV are found as the programs find files: when no entry has the exact
  name, a folder or file whose name differs only in letter case is used
  (tvxdb show wdata/library.w).

  tvxdb --help, tvxdb -h: this text.

  Exit status: 0 done, 1 refused or failed (the reason on standard error), 2 bad arguments.
)";

namespace {

struct Arguments {
    std::vector<std::string> plain;
    std::vector<std::string> options;
    bool has(const std::string& option) const {
        for (const std::string& o : options)
            if (o == option) return true;
        return false;
    }
};

Arguments split(const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t k = 1; k < args.size(); ++k)
        (args[k].size() > 2 && args[k].rfind("--", 0) == 0 ? a.options : a.plain)
            .push_back(args[k]);
    return a;
}

bool only_options(const Arguments& a, std::initializer_list<const char*> allowed) {
    for (const std::string& o : a.options) {
        bool known = false;
        for (const char* ok : allowed) known = known || o == ok;
        if (!known) return false;
    }
    return true;
}

int usage(std::ostream& err, const std::string& why) {
    err << "tvxdb: " << why << "\n(tvxdb --help lists the commands)\n";
    return 2;
}

int export_command(const Arguments& a, std::ostream& out) {
    const std::string csv = export_csv(found_path(a.plain[1]));
    if (a.plain.size() < 3 || a.plain[2] == "-") {
        out << csv;
        return 0;
    }
    const fs::path target = a.plain[2];
    std::error_code ec;
    if (fs::exists(target, ec) && !a.has("--force"))
        throw Refused(target.string() + " exists (use --force to replace it)");
    FileSet files;
    files.add(target, csv);
    files.commit();
    return 0;
}

int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Arguments a = split(args);
    const bool short_help = std::find(args.begin(), args.end(), "-h") != args.end();
    if (short_help || a.has("--help") || (a.plain.size() == 1 && a.plain[0] == "help")) {
        out << help_text;
        return 0;
    }
    if (a.plain.empty()) return usage(err, "no command given");
    const std::string& command = a.plain[0];
    if (command == "demo") {
        if (a.plain.size() != 2 || !only_options(a, {"--force"}))
            return usage(err, "usage: tvxdb demo DIR [--force]");
        write_demo(a.plain[1], a.has("--force"));
        return 0;
    }
    if (command == "show") {
        if (a.plain.size() != 2 || !only_options(a, {"--json"}))
            return usage(err, "usage: tvxdb show [--json] FILE");
        const ShownFile shown = show_file(found_path(a.plain[1]));
        out << (a.has("--json") ? render_json(shown) : render_text(shown));
        return 0;
    }
    if (command == "export-csv") {
        if (a.plain.size() < 2 || a.plain.size() > 3 || !only_options(a, {"--force"}))
            return usage(err, "usage: tvxdb export-csv STUDY [CSV] [--force]");
        return export_command(a, out);
    }
    if (command == "import-csv") {
        if (a.plain.size() != 3 || !only_options(a, {"--append"}))
            return usage(err, "usage: tvxdb import-csv CSV STUDY [--append]");
        import_csv(read_whole(found_path(a.plain[1])), found_path(a.plain[2]), a.has("--append"));
        return 0;
    }
    return usage(err, "unknown command \"" + command + "\"");
}

}  // namespace

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return dispatch(args, out, err);
    } catch (const Refused& e) {
        err << "tvxdb: " << e.what() << "\n";
    } catch (const std::exception& e) {
        err << "tvxdb: failed: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace tvxdb
