/*
 * Turns a tvxdb command line into one call on the database code and an exit status. run_command
 * calls dispatch, which has split sort the words into operands, options and values, answers
 * requests for help, and then runs the branch or handler of the named command. The operand count
 * and the option names are checked before a command's files are opened or written, and a mismatch
 * returns 2. Results go to out, complaints and notes to err. A refusal thrown further down travels
 * up to run_command, which prints its reason and returns 1.
 */
#include "cli.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "create.h"
#include "demo.h"
#include "files.h"
#include "report.h"
#include "show.h"
#include "text.h"
#include "transfer.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

// This text is also read by the code: command_help cuts one command's paragraph out of it. A
// command's paragraph must therefore start with exactly two blanks and "tvxdb COMMAND", and its
// further lines need at least three blanks. A line indented by only two blanks inside a paragraph
// would end that command's help there.
const char* const help_text =
    R"(tvxdb: build a demo installation, show database files, convert studies to and from CSV,
start new parts, products and studies, and report the numbers behind the plots and charts.

  tvxdb demo DIR [--force]
      Writes the demo installation into DIR (created when missing): SP.DAT, WBL.CNF, the
      quality databases CTLDATA and MVGDATA (volumes A and B), the Weibull libraries WDATA
      (current layout) and WOLD (older layout), gauge files in GAUGE, and SEALTEST.DIF and
      SEALTEST.TXT to import. The same bytes every time. A DIR that is not empty is refused
      unless --force is given.
        tvxdb demo ~/talvex-demo

  tvxdb show [--json] FILE
      Prints every record of FILE field by field. The file is recognised by its name:
      SP.DAT, WBL.CNF, Vol-LBL, CTL-LIB.A (library), CTL-7 (characteristics), CTL-7.3 (study;
      reads CTL-LIB.<volume> one folder up for its layout), CTLX-7.3 (sample flags), the same
      for MVG, LIBRARY.W and W-2-1 (Weibull study; reads LIBRARY.W beside it). Unset values
      show as "not set" (null in JSON).
        tvxdb show WDATA/LIBRARY.W
        tvxdb show --json CTLDATA/A/CTL-3.4

  tvxdb export-csv STUDY [CSV] [--force]
      Writes a study to CSV (standard output when CSV is missing or "-"). An existing CSV
      file is refused unless --force is given.
        quality study (CTL-7.3, MVG-2.1): header  sample,date,time,remark  then for each
          characteristic c:  cC flag,cC x1,...,cC xN  (N = the sample size); one row per
          sample; flag T = measured (at least one measurement; an empty one is a missing
          reading), S = no data (all its measurements empty).
        Weibull study (W-2-1): header  value,state ; one row per value; state C = suspended,
          any other character = failure.
        tvxdb export-csv WDATA/W-1-1 seals.csv

  tvxdb import-csv CSV STUDY [--append]
      Reads CSV (same columns as export-csv) into STUDY. Every row is checked first: one bad
      row refuses the whole file with its row and line number, and nothing is written. The
      study must be empty or absent unless --append is given. A quality study one past the
      product's study count becomes a new study (a quality study holds at most 32766
      samples); a Weibull study must be listed in LIBRARY.W (current layout, at most 240
      values); its size in the library is updated. A Weibull state c or f is taken as C or F;
      any other state is kept (C marks a suspension, every other state a failure), and
      standard error says how many rows had which. The file is read row by row and refused
      at the first row past the study's room. CSV may have quoted fields, blank lines, a byte
      order mark, CR LF or LF line ends; a row is at most 65536 bytes.
        tvxdb import-csv seals.csv WDATA/W-1-1 --append

  tvxdb new-weibull-part LIBRARY.W --part TEXT --char TEXT
      Adds a part to a Weibull library (created in the current layout when missing): part
      number at most 16 characters, characteristic tested at most 10. Prints its position.
      Refused when the library is full (999 parts) or in the older layout.
        tvxdb new-weibull-part WDATA/LIBRARY.W --part SEAL-7 --char LEAK

  tvxdb new-weibull-study LIBRARY.W PART [--date MM-DD-YYYY]
      Adds a study of no values to part PART (its position), dated today unless --date is
      given, and writes its study file W-PART-STUDY beside the library; import-csv fills it.
      Refused when the part holds 9 studies already.
        tvxdb new-weibull-study WDATA/LIBRARY.W 3 --date 03-14-2026
        tvxdb import-csv ages.csv WDATA/W-3-1

  tvxdb new-product DB-FOLDER VOLUME --kind CTL|MVG --product TEXT --sample-size N
                    --chars CSV [--id TEXT] [--study-label TEXT]
      Adds a product behind the last item of the library <KIND>DATA/<KIND>-LIB.<VOLUME> below
      DB-FOLDER (the data path; folders and library created when missing), with its
      characteristic file <KIND>DATA/<VOLUME>/<KIND>-<ITEM>. Prints its item number. Product at
      most 16 characters, identification 8, study label (the caption of the study attribute)
      10; sample size 1 to 6. CSV holds one row per characteristic (1 to 10) under the header
        name,description,nominal,plus,minus,digits,decimals[,lcl x,ucl x,ucl r]
      name at most 15 characters, description 10; plus and minus are the tolerances around the
      nominal (or, without a nominal, the upper and lower specification); digits and decimals
      (0 to 9) the display digits left of the point and decimal places; lcl x, ucl x and ucl r
      control limits to chart with instead of computed ones. An empty number is not set.
        tvxdb new-product demo A --kind CTL --product BRACKET-22 --sample-size 5 --chars c.csv

  tvxdb new-study DB-FOLDER VOLUME ITEM --kind CTL|MVG [--attribute TEXT]
      Adds the next study of product ITEM: its study file with the header record (study
      attribute 1, at most 10 characters), and the study count in the library; import-csv and
      GAUGEIMP fill it.
        tvxdb new-study demo A 4 --kind CTL --attribute LOT-7
        tvxdb import-csv samples.csv demo/CTLDATA/A/CTL-4.1

  tvxdb weibull STUDY [--minimum-life M] [--json]
      The estimation the probability plot draws for a Weibull study, as numbers: each
      failure's age, adjusted rank and median rank (failures ranked in ascending order of age),
      the counts of values, failures and suspensions, the slope (shape), the characteristic
      life, the B10 life and the correlation of the fitted line. M is the plot's minimum life
      (0 unless given); a value not above it is refused, as the plot refuses it.
        tvxdb weibull WDATA/W-1-1 --json

  tvxdb chart STUDY [--json]
      For each characteristic of a quality study, what the multi-characteristic chart draws:
      the window of the newest 25 samples, the X-bar (X for sample size 1) and R (moving
      range) charts' lower limit, centre line and upper limit, taken from the characteristic
      (SPEC) or computed from the window (CALC), and the zone rule that fires, if any, with
      the samples it looked at (the newest). Then every sample of the window whose X-bar (X)
      or range lies beyond its limit, with the value and the limit, and the capability view's
      X bar and sigma with, where the tolerances are set, Cp = (US - LS) / 6 sigma and
      Cpk = min(US - X bar, X bar - LS) / 3 sigma (from the one tolerance set, if one is).
      A characteristic with fewer than 2 samples with data has no chart.
        tvxdb chart CTLDATA/A/CTL-3.4

  FILE, STUDY and CSV are found as the programs find files: when no entry has the exact
  name, a folder or file whose name differs only in letter case is used
  (tvxdb show wdata/library.w).

  tvxdb --help, tvxdb -h: this text. tvxdb COMMAND --help (or -h, or tvxdb help COMMAND):
  that command's usage and examples.

  Exit status: 0 done, 1 refused or failed (the reason on standard error), 2 bad arguments.
)";

namespace {

// Options that take a value, as "--name VALUE" or "--name=VALUE".
const std::vector<std::string> valued_options{
    "--part",        "--char",  "--date", "--minimum-life", "--kind",       "--product",
    "--sample-size", "--chars", "--id",   "--attribute",    "--study-label"};

// A command line after split. The handlers test the size of plain before they index it, and test
// options with only_options, so a mistyped option is reported instead of ignored.
struct Arguments {
    // Operands in the order given, with the command itself at index 0. A command with one operand
    // therefore expects a size of 2, and its operand is plain[1].
    std::vector<std::string> plain;
    // Names of the options given, including those that take a value, so that only_options sees
    // both sorts. A repeated option is listed again.
    std::vector<std::string> options;
    // The value for each valued option by its name with the dashes. When an option is repeated,
    // the last value stands.
    std::map<std::string, std::string> values;
    bool missing_value = false;  // a valued option at the end without its value
    bool has(const std::string& option) const {
        for (const std::string& o : options)
            if (o == option) return true;
        return false;
    }
    // Keeps an absent option apart from an empty value: "--id=" gives an empty string, no --id at
    // all gives nullopt. The handlers use nullopt to detect a required option that was left out.
    std::optional<std::string> value(const std::string& option) const {
        const auto it = values.find(option);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// Decides whether split takes the next word as this option's value. A valued option that is not in
// the list would be stored as a plain flag and its value would be counted as an operand: with
// "--part SEAL-7" the SEAL-7 would land in plain and upset the operand count.
bool takes_value(const std::string& option) {
    return std::find(valued_options.begin(), valued_options.end(), option) != valued_options.end();
}

// Sorts the words without judging them: unknown options are kept for only_options to refuse, and a
// missing value is only marked. Options may stand anywhere, even before the command, since they
// never enter plain.
Arguments split(const std::vector<std::string>& args) {
    Arguments a;
    // Starts at 1 because args is laid out like argv, with the program's name first. An empty list
    // simply gives no operands.
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // Words of one or two characters are operands even when they begin with dashes. That lets
        // "-" through as the CSV name for standard output, and it puts "-h" into plain, where
        // help_command drops it again. A word with a single dash, such as -5, is an operand too.
        if (arg.size() <= 2 || arg.rfind("--", 0) != 0) {
            a.plain.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // Without an equals sign, equals is npos and substr returns the whole word.
        const std::string name = arg.substr(0, equals);
        if (!takes_value(name)) {
            // The whole word is stored, not the name alone: "--json=yes" stays as it is, matches
            // no allowed option and is refused, instead of counting as --json.
            a.options.push_back(arg);
        } else if (equals != std::string::npos) {
            a.options.push_back(name);
            // Only the first equals sign divides, so "--part=A=B" gives the value "A=B".
            a.values[name] = arg.substr(equals + 1);
        } else if (k + 1 < args.size()) {
            a.options.push_back(name);
            // The increment makes the loop skip the value. The next word is taken whatever it
            // looks like, so "--minimum-life -5" passes -5 on as the value, and a value may itself
            // begin with two dashes.
            a.values[name] = args[++k];
        } else {
            // The option is not entered in options or values. dispatch reports the mark once it
            // has ruled out a request for help.
            a.missing_value = true;
        }
    }
    return a;
}

// True when each option given is in the allowed list, and so also when none was given. It does not
// look for required options; the handlers do that through value().
bool only_options(const Arguments& a, std::initializer_list<const char*> allowed) {
    for (const std::string& o : a.options) {
        bool known = false;
        for (const char* ok : allowed) known = known || o == ok;
        if (!known) return false;
    }
    return true;
}

// Returns the exit status for bad arguments, so that a caller can write "return usage(...)" and
// stop before touching a file.
int usage(std::ostream& err, const std::string& why) {
    err << "tvxdb: " << why << "\n(tvxdb --help lists the commands)\n";
    return 2;
}

// Needs plain to hold the command and one or two operands; dispatch checks this before the call,
// as plain[1] is read at once.
int export_command(const Arguments& a, std::ostream& out) {
    // The whole CSV is made before the target is looked at, so a study that cannot be exported
    // leaves an existing target as it was.
    const std::string csv = export_csv(found_path(a.plain[1]));
    if (a.plain.size() < 3 || a.plain[2] == "-") {
        out << csv;
        return 0;
    }
    const fs::path target = a.plain[2];
    std::error_code ec;
    // With the error code, exists does not throw: if the target cannot be examined it counts as
    // absent, and writing goes ahead without --force.
    if (fs::exists(target, ec) && !a.has("--force"))
        throw Refused(target.string() + " exists (use --force to replace it)");
    FileSet files;
    files.add(target, csv);
    files.commit();
    return 0;
}

int weibull_part_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto part = a.value("--part"), chr = a.value("--char");
    // One test covers a wrong operand count, a missing required option and a foreign option. Empty
    // values pass here, since "--part=" still counts as given.
    if (a.plain.size() != 2 || !part || !chr || !only_options(a, {"--part", "--char"}))
        return usage(err, "usage: tvxdb new-weibull-part LIBRARY.W --part TEXT --char TEXT");
    const fs::path library = found_path(a.plain[1]);
    const int position = new_weibull_part(library, *part, *chr);
    out << "part " << position << " added to " << library.string() << "\n";
    return 0;
}

int weibull_study_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    // The count is tested first because plain[2] exists only with three entries. A wrong count and
    // a PART that is no whole number both end as nullopt, and so share one usage message.
    const auto part = a.plain.size() == 3 ? parse_whole(a.plain[2]) : std::nullopt;
    if (!part || !only_options(a, {"--date"}))
        return usage(err, "usage: tvxdb new-weibull-study LIBRARY.W PART [--date MM-DD-YYYY]");
    const fs::path library = found_path(a.plain[1]);
    const int study = new_weibull_study(library, *part, a.value("--date").value_or(today()));
    out << "study " << study << " of part " << *part
        << " added: " << (library.parent_path() / tvx::study_file_name("", *part, study)).string()
        << "\n";
    return 0;
}

int product_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto kind = a.value("--kind"), product = a.value("--product"),
               size = a.value("--sample-size"), chars = a.value("--chars");
    // A missing size and one that does not parse both leave n empty. Only the form is checked
    // here; the number goes to new_product as it is, whether or not it lies in the range the help
    // text gives.
    const auto n = size ? parse_whole(*size) : std::nullopt;
    if (a.plain.size() != 3 || !kind || !product || !n || !chars ||
        !only_options(a,
                      {"--kind", "--product", "--sample-size", "--chars", "--id", "--study-label"}))
        return usage(err,
                     "usage: tvxdb new-product DB-FOLDER VOLUME --kind CTL|MVG --product TEXT "
                     "--sample-size N --chars CSV [--id TEXT] [--study-label TEXT]");
    NewProduct p;
    p.kind = *kind;
    p.product = *product;
    p.identification = a.value("--id").value_or("");
    p.study_label = a.value("--study-label").value_or("");
    p.sample_size = *n;
    // The characteristics file is read before new_product is called, so if reading throws, no
    // product has been started.
    p.characteristics_csv = read_whole(found_path(*chars));
    const int item = new_product(found_path(a.plain[1]), a.plain[2], p);
    // Volume and kind are put in upper case for this message only; new_product received them as
    // typed.
    out << "product " << item << " added to volume " << upper(a.plain[2]) << " of " << upper(*kind)
        << "\n";
    return 0;
}

int quality_study_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto kind = a.value("--kind");
    // ITEM is the fourth entry of plain, after the command, the folder and the volume, hence the
    // size of 4.
    const auto item = a.plain.size() == 4 ? parse_whole(a.plain[3]) : std::nullopt;
    if (!kind || !item || !only_options(a, {"--kind", "--attribute"}))
        return usage(err,
                     "usage: tvxdb new-study DB-FOLDER VOLUME ITEM --kind CTL|MVG "
                     "[--attribute TEXT]");
    const int study = new_quality_study(found_path(a.plain[1]), a.plain[2], *kind, *item,
                                        a.value("--attribute").value_or(""));
    out << "study " << study << " of product " << *item << " added\n";
    return 0;
}

int weibull_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto given = a.value("--minimum-life");
    // Three cases: no option gives 0, a readable number gives that number, and text that
    // parse_number rejects gives nullopt, which leads to the usage message instead of a silent 0.
    const auto minimum = given ? parse_number(*given) : std::optional<double>(0);
    if (a.plain.size() != 2 || !minimum || !only_options(a, {"--minimum-life", "--json"}))
        return usage(err, "usage: tvxdb weibull STUDY [--minimum-life M] [--json]");
    out << weibull_report(found_path(a.plain[1]), static_cast<float>(*minimum),
                          a.has("--json") ? ReportForm::json : ReportForm::text);
    return 0;
}

int chart_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.plain.size() != 2 || !only_options(a, {"--json"}))
        return usage(err, "usage: tvxdb chart STUDY [--json]");
    out << chart_report(found_path(a.plain[1]),
                        a.has("--json") ? ReportForm::json : ReportForm::text);
    return 0;
}

// A line of help_text that starts a paragraph: two blanks, then text.
bool starts_paragraph(std::string_view line) {
    // The size test comes first because line[2] is read last; an empty line or one of just two
    // blanks starts nothing. "  tvxdb demo" does, "      Writes" does not, as its third character
    // is a blank.
    return line.size() > 2 && line.substr(0, 2) == "  " && line[2] != ' ';
}

// The paragraph of help_text that describes `command` (from its "  tvxdb COMMAND" line to the
// next paragraph), without its indent; empty for a command it does not describe.
std::string command_help(const std::string& command) {
    std::istringstream text(help_text);
    std::string line, help;
    bool inside = false;
    const std::string head = "  tvxdb " + command;
    while (std::getline(text, line)) {
        if (starts_paragraph(line)) {
            // The wanted paragraph has ended, and nothing after it can belong to the command.
            if (inside) break;
            // The character behind the name must be a blank or the line's end, so that part of a
            // name does not match: "new-weibull" is not accepted for "new-weibull-part", where a
            // hyphen follows.
            inside = line.rfind(head, 0) == 0 &&
                     (line.size() == head.size() || line[head.size()] == ' ');
        }
        // Blank lines inside the paragraph are kept. The one before the next paragraph is
        // collected as well, and the loop below strips such line ends until a single one is left.
        if (inside) help += (line.size() > 2 ? line.substr(2) : std::string{}) + "\n";
    }
    while (help.size() > 1 && help[help.size() - 2] == '\n') help.pop_back();
    return help;
}

// tvxdb --help: the whole text; tvxdb COMMAND --help: that command's paragraph.
int help_command(const Arguments& a, std::ostream& out, std::ostream& err) {
    std::vector<std::string> named;
    // With the help words dropped, "help show", "show -h" and "show FILE --help" all leave show as
    // the first name. Later operands are ignored.
    for (const std::string& p : a.plain)
        if (p != "help" && p != "-h") named.push_back(p);
    if (named.empty()) {
        out << help_text;
        return 0;
    }
    const std::string help = command_help(named[0]);
    if (help.empty()) return usage(err, "unknown command \"" + named[0] + "\"");
    out << help << "\n(tvxdb --help: every command, how files are found, the exit status)\n";
    return 0;
}

// Returns 0 when done and 2 for bad arguments; other failures leave it as exceptions for
// run_command to turn into 1.
int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Arguments a = split(args);
    // The raw words are searched because split files "-h" as an operand, not an option. It is thus
    // found in any position, even where split took it as an option's value.
    const bool short_help = std::find(args.begin(), args.end(), "-h") != args.end();
    // Help is answered before the checks below, otherwise a bare "tvxdb --help" would fail with
    // "no command given", as it has no operand.
    if (short_help || a.has("--help") || (!a.plain.empty() && a.plain[0] == "help"))
        return help_command(a, out, err);
    if (a.plain.empty()) return usage(err, "no command given");
    if (a.missing_value) return usage(err, "an option is missing its value");
    const std::string& command = a.plain[0];
    if (command == "new-weibull-part") return weibull_part_command(a, out, err);
    if (command == "new-weibull-study") return weibull_study_command(a, out, err);
    if (command == "weibull") return weibull_command(a, out, err);
    if (command == "new-product") return product_command(a, out, err);
    if (command == "new-study") return quality_study_command(a, out, err);
    if (command == "chart") return chart_command(a, out, err);
    if (command == "demo") {
        if (a.plain.size() != 2 || !only_options(a, {"--force"}))
            return usage(err, "usage: tvxdb demo DIR [--force]");
        write_demo(a.plain[1], a.has("--force"));
        return 0;
    }
    if (command == "show") {
        if (a.plain.size() != 2 || !only_options(a, {"--json"}))
            return usage(err, "usage: tvxdb show [--json] FILE");
        // The file is read and decoded in full before anything is printed, so if show_file refuses
        // it, out stays empty.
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
        const std::string note =
            import_csv(found_path(a.plain[1]), found_path(a.plain[2]), a.has("--append"));
        // The note goes to the error stream and does not change the exit status: the import has
        // succeeded.
        if (!note.empty()) err << "tvxdb: " << note << "\n";
        return 0;
    }
    return usage(err, "unknown command \"" + command + "\"");
}

}  // namespace

// The outer edge of the program's logic: whatever derives from std::exception becomes a line on
// err and the status 1, and does not reach the caller.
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
