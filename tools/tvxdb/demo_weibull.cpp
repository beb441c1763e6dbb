// The Weibull libraries of the demo, one in each layout, with studies of ages drawn from
// Weibull distributions, and the DIF and delimited files of a seal test to import.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "demo_data.h"
#include "records.h"
#include "tvx/format.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

namespace {

// ---- Weibull database -----------------------------------------------------------------------

struct WeibullPlan {
    std::string date;
    // A size of 0 still makes a study file with its header but without ages, as the third study of
    // BRG-6204-2RS does.
    int size = 0;
    // beta is the shape and eta the scale of the distribution. eta is the life reached when -ln(u)
    // is 1, whatever beta is.
    double beta = 1, eta = 1;
    double censor_share = 0;  // share of items taken out unfailed
    int decimals = 0;
};

// Draws one study. Each item takes two numbers from the shared generator and a third when it is
// suspended, so changing a size or a censor share also changes the ages of the studies drawn after
// it.
tvx::StudyValues weibull_values(const WeibullPlan& plan, Random& random) {
    tvx::StudyValues s;
    s.record2 = new_weibull_header("LIFE TEST", "RIG 2");
    std::vector<std::pair<float, char>> rows;
    for (int k = 0; k < plan.size; ++k) {
        // Inverts the Weibull distribution function. With u = 0.5, beta = 1.5 and eta = 1200,
        // -ln(u) is 0.693, its power 1/1.5 is 0.783 and the life is about 940.
        const double life = plan.eta * std::pow(-std::log(random.uniform()), 1.0 / plan.beta);
        const bool suspended = random.uniform() < plan.censor_share;
        // A suspended item leaves the test at 30% to 90% of the life it would have reached, so its
        // age lies below its failure age: a life of 1000 with a draw of 0.5 gives 600.
        const double age = suspended ? life * (0.3 + 0.6 * random.uniform()) : life;
        // The floor of 1 keeps an age from being rounded down to zero. The state travels with its
        // age in one pair, so the sort below can't separate them.
        rows.push_back({rounded(std::max(age, 1.0), plan.decimals), suspended ? 'C' : 'F'});
    }
    // Test logs list items in the order they came off test, youngest age first; the plot
    // program ranks values in stored order, so the demo studies are stored the same way.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The two lists run in parallel: ValueState[k] belongs to TestValue[k].
    for (const auto& [age, state] : rows) {
        s.TestValue.push_back(age);
        s.ValueState.push_back(state);
    }
    return s;
}

struct PartPlan {
    std::string number, tested;
    std::vector<WeibullPlan> studies;
};

// Builds one library folder in memory: a study file for each planned study, then the library file
// with a header and one record per part. Parts and studies are drawn in list order, which fixes
// how the random numbers are shared out.
void weibull_library(const fs::path& data_dir, bool current, const std::vector<PartPlan>& parts,
                     FileSet& files, Random& random) {
    const tvx::Layout layout = current ? tvx::Layout::current : tvx::Layout::older;
    tvx::LibraryHeader header;
    header.PartCount = static_cast<int>(parts.size());
    // This letter is what current_layout later reads from the library to choose how the study
    // files are decoded, so it must agree with the layout used for encoding below.
    header.FormatLetter = current ? 'T' : ' ';
    // The header takes index 0, so the part at index p lands at index p + 1 of the library.
    std::vector<Bytes> library{tvx::encode_library_header(header)};
    for (std::size_t p = 0; p < parts.size(); ++p) {
        tvx::PartRecord part;
        part.PartNumber = parts[p].number;
        part.CharTested = parts[p].tested;
        // The count and the list of studies come from the same plan, so they agree even for a part
        // without studies.
        part.PartStudyCount = static_cast<int>(parts[p].studies.size());
        for (std::size_t s = 0; s < parts[p].studies.size(); ++s) {
            const WeibullPlan& plan = parts[p].studies[s];
            part.studies.push_back({plan.date, plan.size});
            const tvx::StudyValues values = weibull_values(plan, random);
            // File names number parts and studies from 1, and the lookup by file name refuses 0.
            // The second study of the first part is therefore part 1, study 2.
            const std::string name =
                tvx::study_file_name("", static_cast<int>(p + 1), static_cast<int>(s + 1));
            // Record 1 of a demo study is all blanks; the header with the two texts is record 2.
            files.add_records(
                data_dir / name,
                weibull_study_records(Bytes(tvx::study_record_length, ' '), values, layout));
        }
        library.push_back(tvx::encode_part(part, layout));
    }
    files.add_records(data_dir / tvx::library_file_name(""), library);
}

// The first two parts are written out in full. The third starts with no studies and gets nine from
// the loop below, which finds it by its position in the list.
std::vector<PartPlan> current_parts() {
    std::vector<PartPlan> parts{
        {"BRG-6204-2RS",
         "FATIGUE",
         {{"03-14-1994", 12, 1.5, 1200, 0.0, 0},
          {"05-02-1994", 20, 1.8, 1500, 0.3, 0},
          {"06-20-1994", 0, 1, 1, 0, 0}}},
        {"PUMP-SEAL-A7",
         "LEAKAGE",
         {{"02-08-1994", 41, 2.2, 3500, 0.15, 1}, {"09-19-1994", 240, 3.0, 800, 0.2, 1}}},
        {"RELAY-K12", "CONTACTS", {}},
    };
    static constexpr std::array<int, 9> sizes{5, 8, 10, 12, 15, 6, 7, 9, 11};
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        char date[16];
        // Gives 01-15-1994 to 09-15-1994. The remainder by 100 holds the month to two digits, so
        // the text stays at ten characters and fits the buffer.
        std::snprintf(date, sizeof date, "%02d-15-1994", static_cast<int>(s + 1) % 100);
        // Studies 3, 6 and 9 (s = 2, 5, 8) get a quarter of suspensions; the others have failures
        // alone.
        parts[2].studies.push_back({date, sizes[s], 0.9, 50000, s % 3 == 2 ? 0.25 : 0.0, 0});
    }
    return parts;
}

std::vector<PartPlan> older_parts() {
    return {
        {"FAN-MOTOR-OLD",
         "WINDING",
         {{"11-03-1989", 10, 2.5, 9000, 0.0, 0}, {"04-21-1990", 40, 2.0, 7000, 0.25, 0}}},
        {"BELT-V-38", "WEAR", {{"08-30-1990", 25, 1.3, 2200, 0.1, 1}}},
    };
}

// ---- transfer files -------------------------------------------------------------------------

struct TestRow {
    std::string serial;
    char state;
    float hours;
};

// Draws two numbers per row and leaves the rows in serial order, not sorted by age. A suspended
// row keeps the full drawn life as its hours.
std::vector<TestRow> test_rows(int count, Random& random) {
    std::vector<TestRow> rows;
    for (int k = 1; k <= count; ++k) {
        char serial[16];
        // The remainder by 10000 keeps the serial at four digits, SN-0001 for the first row.
        std::snprintf(serial, sizeof serial, "SN-%04d", k % 10000);
        const double life = 1500 * std::pow(-std::log(random.uniform()), 1.0 / 1.7);
        const bool suspended = random.uniform() < 0.2;
        rows.push_back({serial, suspended ? 'C' : 'F', rounded(life, 1)});
    }
    return rows;
}

// A DIF file as the package writes it: header elements, then per row a beginning-of-tuple
// element, two text elements (serial, state) and one number element (hours).
std::string dif_file(const std::vector<TestRow>& rows) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    // An element is two lines: the type and the number, then the text.
    auto element = [&](float type, float value, const std::string& text) {
        line(tvx::printed(type) + "," + tvx::printed(value));
        line(text);
    };
    line("TABLE");
    line("0,1");
    line("\"\"");
    line("TUPLES");
    // TUPLES carries the number of rows and VECTORS the three columns: serial, state and hours.
    line("0," + tvx::printed(static_cast<float>(rows.size())));
    line("\"\"");
    line("VECTORS");
    line("0," + tvx::printed(3));
    line("\"\"");
    line("DATA");
    line("0,0");
    line("\"\"");
    for (const TestRow& r : rows) {
        element(-1, 0, "BOT");
        element(1, 0, r.serial);
        element(1, 0, std::string(1, r.state));
        // A number element has its value on the first line, after type 0, and the mark V for a
        // valid value on the second.
        line(tvx::printed(0) + "," + tvx::printed(r.hours));
        line("V");
    }
    element(-1, 0, "EOD");
    return out;
}

// Writes the texts in quotes and the hours bare with one decimal, the precision test_rows rounded
// them to, for example "SN-0001","F",812.5 and a line end.
std::string delimited_file(const std::vector<TestRow>& rows) {
    std::string out;
    for (const TestRow& r : rows) {
        char hours[32];
        std::snprintf(hours, sizeof hours, "%.1f", static_cast<double>(r.hours));
        out += "\"" + r.serial + "\",\"" + r.state + "\"," + hours + "\r\n";
    }
    return out;
}

}  // namespace

// Adds both libraries and the two transfer files to the set; nothing reaches the disk until the
// set is committed. The calls share one generator, so their order decides which ages each file
// gets.
void add_weibull_demo(const fs::path& dir, FileSet& files, Random& random) {
    weibull_library(dir / "WDATA", true, current_parts(), files, random);
    weibull_library(dir / "WOLD", false, older_parts(), files, random);

    const std::vector<TestRow> rows = test_rows(30, random);
    files.add(dir / "SEALTEST.DIF", dif_file(rows));
    // The text file holds the first 20 of the same 30 rows, so the two transfer files agree on
    // those serials. The row count above must stay at 20 or more.
    files.add(dir / "SEALTEST.TXT",
              delimited_file(std::vector<TestRow>(rows.begin(), rows.begin() + 20)));
}

}  // namespace tvxdb
