// The demo installation: the same bytes every time, refusal of a used directory, every file read
// back through common's readers, and the variety the demo promises (sample sizes, layouts, value
// counts, and one study for each zone rule of the multi-characteristic charts).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "files.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"
#include "text.h"
#include "tool.h"
#include "tvx/quality_db.h"
#include "tvx/wbl_cnf.h"
#include "tvx/weibull_db.h"

namespace fs = std::filesystem;
using tvxdb_test::run_tvxdb;

TEST(TvxdbDemo, WritesTheSameBytesEveryTime) {
    const fs::path first = tvxdb_test::demo_dir(), second = tvxdb_test::demo_dir();
    const auto a = tvxdb_test::snapshot(first), b = tvxdb_test::snapshot(second);
    // Two empty trees would also compare equal, so the count proves that there is something to
    // compare.
    EXPECT_GT(a.size(), 40u);
    EXPECT_TRUE(a == b);
    // The whole-tree comparison above decides the result, and this loop only names the files that
    // differ. It walks the first tree, so a file present only in the second is caught by that
    // comparison alone.
    for (const auto& [path, bytes] : a) EXPECT_EQ(b.count(path) ? b.at(path) : "", bytes) << path;
}

// The steps share one directory and depend on their order: a refused run, a forced run that fills
// it, then two refusals that --force does not lift.
TEST(TvxdbDemo, RefusesADirectoryInUseUnlessForced) {
    const fs::path dir = fs::path(support::make_temp_dir()) / "used";
    fs::create_directories(dir);
    std::ofstream(dir / "keep.txt") << "mine";

    auto r = run_tvxdb({"demo", dir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not empty"), std::string::npos) << r.err;
    // Still one file, so the refused run added nothing beside keep.txt.
    EXPECT_EQ(tvxdb_test::snapshot(dir).size(), 1u);

    // With --force the demo is written around what is there. A file that is not part of the demo
    // must keep its content.
    r = run_tvxdb({"demo", dir.string(), "--force"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "SP.DAT"));
    EXPECT_EQ(tvxdb::read_whole(dir / "keep.txt"), "mine");

    r = run_tvxdb({"demo", (dir / "keep.txt").string(), "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a directory"), std::string::npos) << r.err;

    // A folder where a demo file goes: refused before any file is replaced.
    fs::remove(dir / "WDATA/LIBRARY.W");
    // The file had to be removed first, because a directory cannot be created over it. The child
    // "inside" keeps the new directory from being empty.
    fs::create_directories(dir / "WDATA/LIBRARY.W/inside");
    // A forced run normally rewrites SP.DAT with the same bytes, which a snapshot could not show.
    // With altered content, a write made before the refusal changes the tree.
    std::ofstream(dir / "SP.DAT") << "changed";
    const auto before = tvxdb_test::snapshot(dir);
    r = run_tvxdb({"demo", dir.string(), "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("LIBRARY.W is a directory"), std::string::npos) << r.err;
    EXPECT_TRUE(tvxdb_test::snapshot(dir) == before);
}

// Status 2 stands for a command line that cannot be used, while a well-formed command that is
// refused gives 1. The first case passes no arguments at all, hence the guard on args[0] in the
// failure message.
TEST(TvxdbDemo, BadArgumentsExitWithTwo) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"demo"},
                                               {"demo", "a", "b"},
                                               {"demo", "a", "--forse"},
                                               {"frobnicate"},
                                               {"show"},
                                               {"import-csv", "x.csv"}}) {
        const auto r = run_tvxdb(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    for (const char* help : {"--help", "-h"}) {
        // Help that was asked for is a success and goes to standard output, unlike the messages
        // for bad arguments, which go to standard error.
        EXPECT_EQ(run_tvxdb({help}).status, 0) << help;
        EXPECT_NE(run_tvxdb({help}).out.find("import-csv CSV STUDY"), std::string::npos) << help;
    }
}

namespace {

// The multi-characteristic chart's zone test over the newest (at most 25) samples of one
// characteristic: stored limits when the record has them, otherwise limits from the data.
struct Window {
    // Parallel lists, oldest first, with one entry for each sample that has data. Samples without
    // data leave no gap, so an index here is not a sample number.
    std::vector<float> points, spreads;
};

// Takes c counted from 0 and n readings per sample, and reduces each sample to its mean and its
// spread.
Window window_of(const std::vector<tvx::SampleRecord>& samples, int c, int n) {
    Window w;
    // The window is cut by sample records before empty blocks are skipped. With 60 samples it
    // starts at index 35, and if two of those 25 have no data, 23 points remain. The size test
    // also keeps the unsigned subtraction from wrapping.
    const std::size_t first = samples.size() > 25 ? samples.size() - 25 : 0;
    for (std::size_t s = first; s < samples.size(); ++s) {
        const tvx::CharacteristicBlock& b = samples[s].blocks[static_cast<std::size_t>(c)];
        if (!b.has_data()) continue;
        float sum = 0, lo = b.Measurement[0], hi = b.Measurement[0];
        for (int j = 0; j < n; ++j) {
            const float x = b.Measurement[static_cast<std::size_t>(j)];
            sum += x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        const float point = sum / static_cast<float>(n);
        float spread = hi - lo;
        // One reading has no range of its own, so the spread is the distance to the previous point
        // that had data. The first point has no predecessor and gets a filler 0, which zone_result
        // leaves out of its divisor.
        if (n == 1) spread = w.points.empty() ? 0.0f : std::fabs(point - w.points.back());
        w.points.push_back(point);
        w.spreads.push_back(spread);
    }
    return w;
}

// Walks from the newest point back to the eighth at most and returns the first rule that matches,
// so a pattern needing fewer points wins over a longer one. Codes come in pairs, with the odd one
// for low or falling and the even one for high or rising; 0 means no rule matched. The limits must
// differ, since sigma is a divisor.
int zone_rule(const std::vector<float>& points, float lcl, float ucl) {
    // The limits lie three sigma either side of the centre: 10 and 16 give centre 13 and sigma 1.
    const float centre = (lcl + ucl) / 2, sigma = (ucl - lcl) / 6;
    int counts[9] = {};
    bool falling = true, rising = true;
    for (std::size_t i = points.size(), k = 1; i > 0; --i, ++k) {
        const float z = (points[i - 1] - centre) / sigma;
        // Rounds away from zero, so 1 to 3 count the zones outward from the centre line and the
        // sign gives the side. With limits 10 and 16, a point at 15.3 has z 2.3 and index 3, and
        // one exactly on 16 has index 4 and so counts as outside. A point exactly on the centre
        // gets 0 and belongs to neither side.
        int index = static_cast<int>(std::trunc(z)) + (z > 0) - (z < 0);
        // Everything beyond the limits shares index 4 or -4, which keeps index + 4 inside the nine
        // counters however far out a point lies.
        if (std::abs(index) > 3) index = index > 0 ? 4 : -4;
        ++counts[index + 4];
        if (k >= 2) {
            // points[i] is the newer neighbour of points[i - 1]. It exists only from the second
            // step on, hence the test on k. Two equal neighbours end both trends.
            if (points[i] >= points[i - 1]) falling = false;
            if (points[i] <= points[i - 1]) rising = false;
        }
        // Counts the points seen so far that lie at least this many zones below the centre,
        // including those outside the limit: below(3) adds up indexes -4 and -3.
        auto below = [&](int from) {
            int sum = 0;
            for (int x = -4; x <= -from; ++x) sum += counts[x + 4];
            return sum;
        };
        auto above = [&](int from) {
            int sum = 0;
            for (int x = from; x <= 4; ++x) sum += counts[x + 4];
            return sum;
        };
        int result = 0;
        // Only the newest point is tested against the limits. An older point outside them is not
        // reported by itself but still counts in the zone rules below.
        if (k == 1) result = index == -4 ? 1 : index == 4 ? 2 : 0;
        // Newest first, indexes 3, 1, 4 pass the first test and give above(3) = 2 here, so the
        // result is 4.
        if (k == 3) result = above(3) >= 2 ? 4 : below(3) >= 2 ? 3 : 0;
        // Newest first, indexes 2, 2, 1, 3, 2 match nothing at three points, then above(2) is 4 of
        // 5 and the result is 6.
        if (k == 5) result = above(2) >= 4 ? 6 : below(2) >= 4 ? 5 : 0;
        // All seven must lie on one side, so a single point exactly on the centre line prevents a
        // match.
        if (k == 7) result = above(1) == 7 ? 8 : below(1) == 7 ? 7 : 0;
        // The eighth point always ends the walk, so older ones never matter. A trend needs seven
        // steps in the same direction. With fewer than eight points the loop simply runs out and
        // the result is 0.
        if (k == 8) return rising ? 10 : falling ? 9 : 0;
        if (result) return result;
    }
    return 0;
}

// Returns the zone_rule code, or -1 when there are neither stored limits nor enough points to
// calculate them. The lower limit alone decides whether stored limits are used.
int zone_result(const Window& w, const tvx::CharacteristicRecord& c, int n) {
    // Indexed by sample size, so n must be 1 to 6 and entry 0 is only padding. The value for 1
    // goes with the moving range, the others with the range within a sample.
    static constexpr float a2[] = {0, 2.66f, 1.88f, 1.02f, 0.73f, 0.58f, 0.48f};
    if (!tvx::is_not_set(c.StoredValues[2]))
        return zone_rule(w.points, c.StoredValues[2], c.StoredValues[3]);
    if (w.points.size() < 8) return -1;
    float sum_x = 0, sum_r = 0;
    for (float x : w.points) sum_x += x;
    for (float r : w.spreads) sum_r += r;
    const float count = static_cast<float>(w.points.size());
    // Eight single readings give only seven moving ranges, because the first spread is a filler.
    // The check for eight points above keeps both divisors well clear of zero.
    const float xbar = sum_x / count, rbar = sum_r / (n == 1 ? count - 1 : count);
    // With samples of 2, a mean of 10 and an average range of 0.5, the limits are 9.06 and 10.94.
    return zone_rule(w.points, xbar - a2[n] * rbar, xbar + a2[n] * rbar);
}

// What the traversal of the quality database found.
struct QualitySeen {
    // Filled across all the volumes read and judged once at the end. The flags only ever turn
    // true, so one example anywhere is enough.
    std::set<int> sample_sizes, char_counts, sample_counts, zone_results;
    bool deleted_slot = false, deleted_study = false, missing_block = false;
    bool with_nominal = false, without_nominal = false, stored_limits = false, no_limits = false;
};

// The readers open files by relative name, so the working directory has to be the demo while they
// run. It belongs to the whole process; the destructor puts it back even when a failed ASSERT
// leaves the test early.
class InDirectory {
  public:
    explicit InDirectory(const fs::path& dir) : before_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~InDirectory() { fs::current_path(before_); }

  private:
    fs::path before_;
};

// Reads one volume in the order library, characteristics, studies, using file numbers 1, 2 and 3.
// A failed ASSERT leaves only this function, and the caller goes on with the next volume.
void read_quality_volume(pc::Disk& disk, const tvx::QualityPaths& paths, QualitySeen& seen) {
    EXPECT_NE(tvxdb::trim_right(tvx::read_volume_label(disk, 1, paths)), "")
        << paths.DatabaseKind << paths.Volume;
    pc::RecordFile& library = disk.open_random(1, paths.library_file(), 100);
    const long products = tvx::product_count(library);
    EXPECT_GT(products, 0) << paths.library_file();
    std::vector<tvx::LibraryRecord> records;
    for (long i = 1; i <= products; ++i) records.push_back(tvx::read_library_record(library, i));
    disk.close(1);
    for (long i = 1; i <= products; ++i) {
        const tvx::LibraryRecord& product = records[static_cast<std::size_t>(i - 1)];
        // A deleted product keeps its slot. The numbers of the products after it do not move up,
        // and i still names their files.
        if (product.deleted()) {
            seen.deleted_slot = true;
            continue;
        }
        const int nchar = product.CharCount, n = product.SampleSize;
        seen.char_counts.insert(nchar);
        seen.sample_sizes.insert(n);
        if (paths.DatabaseKind == "MVG") {
            EXPECT_EQ(n, 1) << product.ProductText;
        }
        pc::RecordFile& chars = disk.open_random(2, paths.characteristic_file(int(i)), 100);
        ASSERT_EQ(chars.record_count(), nchar) << product.ProductText;
        std::vector<tvx::CharacteristicRecord> defs;
        for (int c = 1; c <= nchar; ++c) {
            defs.push_back(tvx::read_characteristic(chars, c));
            // The limits flag tests the same stored value as zone_result, so it tells which source
            // of limits that function takes.
            const auto& d = defs.back();
            (tvx::is_not_set(d.Nominal) ? seen.without_nominal : seen.with_nominal) = true;
            (tvx::is_not_set(d.StoredValues[2]) ? seen.no_limits : seen.stored_limits) = true;
        }
        disk.close(2);
        EXPECT_GE(product.StudyCount, 1) << product.ProductText;
        for (int s = 1; s <= product.StudyCount; ++s) {
            pc::RecordFile& study = disk.open_random(3, paths.study_file(int(i), s),
                                                     tvx::quality_study_record_length(nchar));
            const long count = tvx::sample_count(study);
            std::vector<tvx::SampleRecord> samples;
            for (long k = 1; k <= count; ++k)
                samples.push_back(tvx::read_sample(study, k, nchar, n));
            if (tvx::study_deleted(study)) seen.deleted_study = true;
            disk.close(3);
            // A study whose first sample is marked deleted adds nothing to the counts or the zone
            // results.
            if (!samples.empty() && samples[0].marks_deleted()) continue;
            // A live study without samples would put 0 here and fail the caller's check that the
            // smallest count is 10.
            seen.sample_counts.insert(static_cast<int>(count));
            for (const auto& sample : samples)
                for (const auto& block : sample.blocks)
                    if (!block.has_data()) seen.missing_block = true;
            for (int c = 0; c < nchar; ++c)
                seen.zone_results.insert(
                    zone_result(window_of(samples, c, n), defs[static_cast<std::size_t>(c)], n));
        }
    }
}

struct WeibullSeen {
    std::set<int> sizes;
    bool complete = false, suspended = false;
};

// Record 1 is the header and part p sits in record p + 1. The layout named by the header is needed
// to decode both the parts and their study files, so the header is read first.
void read_weibull_library(pc::Disk& disk, const std::string& data_path, char format_letter,
                          WeibullSeen& seen) {
    pc::RecordFile& library = disk.open_random(1, data_path + "LIBRARY.W", 150);
    const tvx::LibraryHeader header = tvx::decode_library_header(library.read(1));
    EXPECT_EQ(header.FormatLetter, format_letter);
    EXPECT_GT(header.PartCount, 0);
    std::vector<tvx::PartRecord> parts;
    for (int p = 1; p <= header.PartCount; ++p)
        parts.push_back(tvx::decode_part(library.read(p + 1), header.layout()));
    disk.close(1);
    for (int p = 1; p <= header.PartCount; ++p) {
        const tvx::PartRecord& part = parts[static_cast<std::size_t>(p - 1)];
        for (int s = 1; s <= static_cast<int>(part.studies.size()); ++s) {
            pc::RecordFile& file = disk.open_random(2, tvx::study_file_name(data_path, p, s), 240);
            const tvx::StudyValues values = tvx::read_study(file, header.layout());
            disk.close(2);
            const int n = static_cast<int>(values.TestValue.size());
            // The study size is held twice, in the library and as the number of values in the
            // study file, and the two must agree.
            EXPECT_EQ(n, part.studies[static_cast<std::size_t>(s - 1)].StudySize)
                << data_path << p << "-" << s;
            seen.sizes.insert(n);
            const auto suspensions =
                std::count(values.ValueState.begin(), values.ValueState.end(), 'C');
            // An empty study has no suspensions either, so n > 0 keeps it from passing as
            // complete. A study in which every value is suspended counts as neither kind.
            if (n > 0 && suspensions == 0) seen.complete = true;
            if (suspensions > 0 && suspensions < n) seen.suspended = true;
            for (float v : values.TestValue) EXPECT_GT(v, 0.0f);
        }
    }
}

}  // namespace

TEST(TvxdbDemo, EveryFileReadsBackWithTheCommonReaders) {
    const fs::path dir = tvxdb_test::demo_dir();
    // Must come before the first read, since read_sp_dat is given no path.
    InDirectory in(dir);
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk(settings, faults);

    const tvx::SetupFile setup = tvx::read_sp_dat(disk);
    EXPECT_EQ(setup.DataPath, "");
    EXPECT_EQ(setup.DisplayType, "C");

    QualitySeen seen;
    for (const char* kind : {"CTL", "MVG"})
        for (char volume : {'A', 'B'}) {
            tvx::QualityPaths paths;
            paths.DataPath = setup.DataPath;
            paths.DatabaseKind = kind;
            paths.Volume = volume;
            read_quality_volume(disk, paths, seen);
        }
    // Exact equality: a size outside 1 to 6 fails as surely as a missing one.
    EXPECT_EQ(seen.sample_sizes, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(seen.char_counts.count(1) && seen.char_counts.count(10));
    // The set is ordered, so its first and last entries are the smallest and largest study.
    EXPECT_EQ(*seen.sample_counts.begin(), 10);
    EXPECT_EQ(*seen.sample_counts.rbegin(), 60);
    EXPECT_TRUE(seen.deleted_slot && seen.deleted_study && seen.missing_block);
    EXPECT_TRUE(seen.with_nominal && seen.without_nominal);
    EXPECT_TRUE(seen.stored_limits && seen.no_limits);
    // Result 0, no rule broken, is required along with the ten rules. A -1 for too few points does
    // no harm.
    for (int rule = 0; rule <= 10; ++rule)
        EXPECT_TRUE(seen.zone_results.count(rule)) << "no study shows zone result " << rule;

    pc::TextInput& cnf = disk.open_input(1, "WBL.CNF");
    const tvx::WeibullConfig config = tvx::read_wbl_items(cnf);
    disk.close(1);
    EXPECT_EQ(config.DataPath, "WDATA\\");
    EXPECT_EQ(config.DisplayType, "C");
    EXPECT_FALSE(config.HeadingText.empty());
    EXPECT_LE(config.HeadingText.size(), 60u);

    WeibullSeen current, older;
    read_weibull_library(disk, config.DataPath, 'T', current);
    for (int size : {0, 41, 240}) EXPECT_TRUE(current.sizes.count(size)) << size;
    EXPECT_TRUE(current.complete && current.suspended);
    read_weibull_library(disk, "WOLD\\", ' ', older);
    EXPECT_TRUE(older.sizes.count(40));
    EXPECT_TRUE(older.complete && older.suspended);
}

// Gauge files as the gauge import reads them: the reading count from column 28 of line 10,
// readings from line 12 in groups that start with a line not beginning "10".
TEST(TvxdbDemo, GaugeFilesFitTheirProduct) {
    const fs::path dir = tvxdb_test::demo_dir();
    const auto library = tvxdb::split_records(tvxdb::read_whole(dir / "CTLDATA/CTL-LIB.A"), 100);
    const tvx::LibraryRecord product = tvx::decode_library_record(library[0]);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "GAUGE")) {
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::string> lines;
        // getline removes the LF, so a CR left at the end proves CR LF line ends. The test for an
        // empty line comes first because back() needs at least one character.
        for (std::string line; std::getline(in, line);) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\r');
            lines.push_back(line.substr(0, line.size() - 1));
        }
        ASSERT_GE(lines.size(), 12u);
        const int readings = std::stoi(lines[9].substr(27));
        // Eleven lines precede the readings, so 15 readings make a file of 26 lines.
        EXPECT_EQ(readings, static_cast<int>(lines.size()) - 11) << entry.path();
        std::vector<int> groups;
        for (std::size_t k = 11; k < lines.size(); ++k) {
            // The first reading opens a group whatever it begins with, so groups.back() always has
            // an element to count in.
            if (k == 11 || lines[k].rfind("10", 0) != 0) groups.push_back(0);
            ++groups.back();
            EXPECT_GT(std::stod(lines[k].substr(12)), 0.0) << lines[k];
        }
        for (int size : groups) EXPECT_EQ(size, product.SampleSize);
    }
    EXPECT_EQ(files, product.CharCount);
}

// The DIF file holds TUPLES rows of VECTORS fields, each row a BOT element and its fields; the
// delimited file quotes its text fields and ends its lines with CR LF.
TEST(TvxdbDemo, TransferFilesAreReadyToImport) {
    const fs::path dir = tvxdb_test::demo_dir();
    InDirectory in(dir);
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk(settings, faults);
    pc::TextInput& dif = disk.open_input(1, "SEALTEST.DIF");
    // Each call consumes the next item, so the calls below must follow the order of the file
    // exactly, including those whose value is dropped.
    auto number = [&] { return std::stof(dif.read_item()); };
    // A topic that never appears leaves -1. The row loop then does not run, and the later checks
    // on the counts fail.
    int tuples = -1, vectors = -1;
    // A heading entry is four items: topic, a number, the value and a text. For TUPLES the value
    // 30 is the third item.
    for (std::string topic = dif.read_item(); topic != "DATA"; topic = dif.read_item()) {
        dif.read_item();
        const int value = static_cast<int>(number());
        dif.read_item();
        if (topic == "TUPLES") tuples = value;
        if (topic == "VECTORS") vectors = value;
    }
    // The DATA entry has the same number, value and text after its topic, and they must be
    // consumed before the first row.
    number(), number(), dif.read_item();
    EXPECT_EQ(vectors, 3);
    for (int t = 0; t < tuples; ++t) {
        EXPECT_EQ(number(), -1.0f);
        number();
        EXPECT_EQ(dif.read_item(), "BOT");
        // Two text fields, marked by type 1 with the text in the following item, come before one
        // numeric field, marked by type 0 with its value beside it.
        for (int field = 0; field < 2; ++field) {
            EXPECT_EQ(number(), 1.0f);
            number();
            EXPECT_FALSE(dif.read_item().empty());
        }
        EXPECT_EQ(number(), 0.0f);
        EXPECT_GT(number(), 0.0f);
        EXPECT_EQ(dif.read_item(), "V");
    }
    // If TUPLES were lower than the real number of rows, the next marker would be another BOT
    // instead of EOD.
    EXPECT_EQ(number(), -1.0f);
    number();
    EXPECT_EQ(dif.read_item(), "EOD");
    EXPECT_EQ(tuples, 30);

    const std::string text = tvxdb::read_whole(dir / "SEALTEST.TXT");
    std::size_t lines = 0;
    // The counter goes up in the loop header while the position moves in the body. A last line
    // without CR LF fails the ASSERT.
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        EXPECT_EQ(line[0], '"') << line;
        // Two commas make three fields, and they also rule out a comma inside a quoted text.
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 2) << line;
        at = end + 2;
    }
    EXPECT_EQ(lines, 20u);
}

// "ZONE-TEST-PANEL" (product 3 of volume A): study k breaks zone rule k on its first
// characteristic, which has stored limits; study 11 is in control.
TEST(TvxdbDemo, ZoneTestPanelHasOneStudyPerRule) {
    const fs::path dir = tvxdb_test::demo_dir();
    const auto library = tvxdb::split_records(tvxdb::read_whole(dir / "CTLDATA/CTL-LIB.A"), 100);
    const tvx::LibraryRecord panel = tvx::decode_library_record(library[2]);
    ASSERT_EQ(tvxdb::trim_right(panel.ProductText), "ZONE-TEST-PANEL");
    ASSERT_EQ(panel.StudyCount, 11);
    const auto chars = tvxdb::split_records(tvxdb::read_whole(dir / "CTLDATA/A/CTL-3"), 100);
    const tvx::CharacteristicRecord thickness = tvx::decode_characteristic_record(chars[0]);
    // Without a stored limit zone_result would calculate limits from the points, and the study
    // would no longer be judged against fixed ones.
    ASSERT_FALSE(tvx::is_not_set(thickness.StoredValues[2]));
    const int length = tvx::quality_study_record_length(panel.CharCount);
    for (int study = 1; study <= 11; ++study) {
        const auto records = tvxdb::split_records(
            tvxdb::read_whole(dir / ("CTLDATA/A/CTL-3." + std::to_string(study))), length);
        // Record 0 is the study header, so the samples start at record 1.
        std::vector<tvx::SampleRecord> samples;
        for (std::size_t k = 1; k < records.size(); ++k)
            samples.push_back(tvx::decode_sample(records[k], panel.CharCount, panel.SampleSize));
        const Window w = window_of(samples, 0, panel.SampleSize);
        // The remainder turns study 11 into 0, the result for no rule broken, and leaves 1 to 10
        // as they are.
        EXPECT_EQ(zone_result(w, thickness, panel.SampleSize), study % 11) << "study " << study;
    }
}
