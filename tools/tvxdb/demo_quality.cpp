// The quality databases of the demo: products with characteristics and studies whose
// measurements are drawn around each characteristic's process mean; studies add process
// shifts, tool-wear trends and outliers. The "ZONE-TEST-PANEL" product ends each of its studies
// with a run of points built to break one zone rule (its first characteristic carries stored
// control limits, so those points sit exactly where intended).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "demo_data.h"
#include "records.h"
#include "text.h"

namespace tvxdb {

namespace {

// ---- dates and times of samples -------------------------------------------------------------

struct Clock {
    int month = 1, day = 1, year = 1994, slot = 0;  // five samples a day, two hours apart
    std::string date() const {
        char text[16];
        // The remainders bound the field widths at two, two and four digits, so the text is ten
        // characters and fits the buffer with its terminator.
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", month % 100, day % 100, year % 10000);
        return text;
    }
    std::string time() const {
        char text[8];
        // The minutes move by seven per slot, which gives 07:00, 09:07, 11:14, 13:21 and 15:28 for
        // slots 0 to 4.
        std::snprintf(text, sizeof text, "%02d:%02d", (7 + 2 * slot) % 100, (slot * 7) % 60);
        return text;
    }
    // Moves to the next sample slot and carries into day, month and year. The month must be 1 to
    // 12 on entry, because it indexes the table of month lengths.
    void advance() {
        if (++slot < 5) return;
        slot = 0;
        static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (++day > days[static_cast<std::size_t>(month - 1)]) {
            day = 1;
            if (++month > 12) month = 1, ++year;
        }
    }
};

// ---- quality database -----------------------------------------------------------------------

enum class Pattern { in_control, shift, trend, outliers, zone };

// One study to generate. Sample numbers, and so start, count from 1. The amount is in sigmas of
// single measurements, so with a sample size of 4 a shift of 1 moves the sample mean by 2 of its
// own sigmas.
struct StudyPlan {
    std::string attribute1, attribute2, attribute3;
    int samples = 0;
    Pattern pattern = Pattern::in_control;
    int start = 0;      // shift / trend: first sample affected
    double amount = 0;  // shift: sigmas; trend: sigmas per sample
    int zone_rule = 0;  // zone: the rule the newest points break (0 = none)
    bool deleted = false;
};

// One characteristic: the record that goes to disk, and the process its readings are drawn from.
// The process mean need not equal the nominal in the record; BORE DIAMETER runs at 47.002 against
// a nominal of 47.0.
struct CharPlan {
    CharacteristicRecord record;
    double mean = 0, sigma = 0;  // process of the single measurements
    bool stored_limits = false;
    int skip_every = 0;  // every k-th sample has no data for it
};

// Everything written for one product. The counts and the item number in the library record are
// left open here and filled in by QualityWriter::volume from the two vectors.
struct ProductPlan {
    LibraryRecord library;
    std::vector<CharPlan> chars;
    std::vector<StudyPlan> studies;
};

// Base of each characteristic. The stored values start as not set, and the helpers below take the
// plan by value and return it changed, so they can be nested around this call.
CharPlan make_char(const std::string& name, const std::string& desc, double mean, double sigma,
                   int digits, int decimals) {
    CharPlan c;
    c.record.CharName = name;
    c.record.CharDescription = desc;
    c.record.DigitsLeft = digits;
    c.record.DecimalPlaces = decimals;
    c.record.StoredValues.fill(not_set_marker);
    c.mean = mean;
    c.sigma = sigma;
    return c;
}

CharPlan with_nominal(CharPlan c, double nominal, double plus, double minus) {
    // The tolerances are distances from the nominal, both given without a sign: GROOVE WIDTH with
    // 1.6, 0.05 and 0.0 may run from 1.6 to 1.65.
    c.record.Nominal = static_cast<float>(nominal);
    c.record.PlusTolerance = static_cast<float>(plus);
    c.record.MinusTolerance = static_cast<float>(minus);
    return c;
}

// Without a nominal the tolerance fields hold the lower and upper limit values themselves.
CharPlan with_bounds(CharPlan c, std::optional<double> lower, std::optional<double> upper) {
    // A side without a limit gets the not-set marker rather than zero, since zero would read as a
    // real limit value.
    c.record.MinusTolerance = lower ? static_cast<float>(*lower) : not_set_marker;
    c.record.PlusTolerance = upper ? static_cast<float>(*upper) : not_set_marker;
    return c;
}

CharPlan with_limits(CharPlan c) {
    // Only a flag is set, because the limits depend on the sample size, which belongs to the
    // product; write_product works them out when it knows both.
    c.stored_limits = true;
    return c;
}

CharPlan skipping(CharPlan c, int every) {
    c.skip_every = every;
    return c;
}

// d2 of the range of n measurements (n = 1: the moving range of two points).
double d2(int n) {
    // Indexed directly by n, so n must be 1 to 6; a larger sample size needs more entries here and
    // in d4. Entry 0 is just a filler.
    static constexpr std::array<double, 7> table{0, 1.128, 1.128, 1.693, 2.059, 2.326, 2.534};
    return table[static_cast<std::size_t>(n)];
}
// Factor from the mean range to the upper control limit of the range. A sample size of 1 shares
// the entry for 2, as in d2, because its range is taken over two points.
double d4(int n) {
    static constexpr std::array<double, 7> table{0, 3.27, 3.27, 2.57, 2.28, 2.11, 2.00};
    return table[static_cast<std::size_t>(n)];
}

void set_stored_limits(CharPlan& c, int n) {
    const double sigma_x = c.sigma / std::sqrt(static_cast<double>(n));
    // One place more than the readings have, as a mean of several readings falls between their
    // steps.
    const int places = c.record.DecimalPlaces + 1;
    c.record.StoredValues[2] = rounded(c.mean - 3 * sigma_x, places);
    c.record.StoredValues[3] = rounded(c.mean + 3 * sigma_x, places);
    c.record.StoredValues[4] = rounded(d4(n) * d2(n) * c.sigma, places);
}

// Library record with the usual three study labels; a product that needs another one overwrites it
// afterwards, as ZONE-TEST-PANEL does. Counts and item number are not set here.
LibraryRecord product(const std::string& text, const std::string& id, int n) {
    LibraryRecord r;
    r.ProductText = text;
    r.IdentificationText = id;
    r.StudyLabel1 = "OPERATOR";
    r.StudyLabel2 = "MACHINE";
    r.StudyLabel3 = "SHIFT";
    r.SampleSize = n;
    return r;
}

StudyPlan study(const std::string& operator_name, const std::string& machine, int samples,
                Pattern pattern = Pattern::in_control, int start = 0, double amount = 0) {
    StudyPlan s;
    s.attribute1 = operator_name;
    s.attribute2 = machine;
    s.attribute3 = "DAY";
    s.samples = samples;
    s.pattern = pattern;
    s.start = start;
    s.amount = amount;
    return s;
}

// Zone indexes of the eight newest points, oldest first, in sigmas of the plotted point; each
// row breaks the rule of its number and none of the rules tested before it.
const std::array<std::array<double, 8>, 11>& zone_runs() {
    // The rows fit the older points, which stay inside 0.8 sigma. The 0.9 that opens row 9 lies
    // above all of those, so the falling run starts there and is eight points long. In rows 7 and
    // 8 the first point lies on the other side of the centre line, which holds the run at seven.
    static const std::array<std::array<double, 8>, 11> runs{{
        {0.3, -0.4, 0.5, -0.3, 0.4, -0.5, 0.3, -0.4},     // 0: in control
        {0.3, -0.4, 0.5, -0.3, 0.4, -0.5, 0.3, -3.4},     // 1: beyond LCL
        {0.3, -0.4, 0.5, -0.3, 0.4, -0.5, 0.3, 3.5},      // 2: beyond UCL
        {0.3, -0.4, 0.5, -0.3, 0.4, -2.5, 0.3, -2.4},     // 3: 2 of 3 in zone A below
        {0.3, -0.4, 0.5, -0.3, 0.4, 2.6, -0.3, 2.4},      // 4: 2 of 3 in zone A above
        {0.3, -0.4, 0.5, -1.5, -1.3, 0.4, -1.6, -1.2},    // 5: 4 of 5 in zone B below
        {0.3, -0.4, -0.5, 1.5, 1.3, -0.4, 1.6, 1.2},      // 6: 4 of 5 in zone B above
        {0.4, -0.3, -0.5, -0.2, -0.6, -0.4, -0.3, -0.5},  // 7: 7 below the centre line
        {-0.4, 0.3, 0.5, 0.2, 0.6, 0.4, 0.3, 0.5},        // 8: 7 above the centre line
        {0.9, 0.7, 0.5, 0.3, -0.3, -0.5, -0.7, -0.9},     // 9: 8 falling
        {-0.9, -0.7, -0.5, -0.3, 0.3, 0.5, 0.7, 0.9},     // 10: 8 rising
    }};
    return runs;
}

// Encodes product plans and adds the resulting files to the set. It keeps references to the file
// set and the generator, so both must outlive it, and each volume call moves the generator on: the
// order of calls decides the data.
class QualityWriter {
  public:
    QualityWriter(const fs::path& dir, FileSet& files, Random& random)
        : dir_(dir), files_(files), random_(random) {}

    // Takes the plans by value because it completes them: counts and item numbers are written into
    // this copy and the caller's plans stay as they were. Item numbers are positions in the
    // vector, starting from 1.
    void volume(const std::string& kind, char volume, std::vector<ProductPlan> products) {
        std::vector<Bytes> library;
        for (std::size_t i = 0; i < products.size(); ++i) {
            ProductPlan& p = products[i];
            const int item = static_cast<int>(i + 1);
            p.library.CharCount = static_cast<int>(p.chars.size());
            p.library.StudyCount = static_cast<int>(p.studies.size());
            p.library.LibraryNumber = item;
            // The record is added before the test for deletion, so a deleted product still takes
            // its place in the library. Without it the products behind would no longer sit at the
            // position their item number gives; only its own files are left out.
            library.push_back(encode_library_record(p.library));
            if (p.library.deleted()) continue;
            write_product(kind, volume, item, p);
        }
        files_.add_records(dir_ / library_file_path(kind, volume), library);
    }

    void labels(const std::string& kind, const std::vector<std::string>& labels) {
        std::vector<Bytes> records;
        // There are always ten label records. Volumes beyond the given labels get a blank one, and
        // labels past the tenth are not written.
        for (std::size_t v = 0; v < 10; ++v) {
            Bytes rec(label_record_length, ' ');
            tvx::put_text(rec, 0, label_record_length, v < labels.size() ? labels[v] : "");
            records.push_back(rec);
        }
        files_.add_records(dir_ / label_file_path(kind), records);
    }

    // The sample-flag file as the gauge import leaves it: "N" and blanks for every sample.
    void sample_flags(const std::string& kind, char volume, int item, int study, int samples) {
        SampleFlagRecord flag;
        flag.Flag = "N";
        // One encoded record is repeated for each sample. The count is not checked against the
        // study file, so the caller has to pass that study's own number of samples.
        std::vector<Bytes> records(static_cast<std::size_t>(samples),
                                   tvx::encode_sample_flag(flag));
        files_.add_records(dir_ / sample_flag_file_path(kind, volume, item, study), records);
    }

  private:
    fs::path dir_;
    FileSet& files_;
    Random& random_;

    void write_product(const std::string& kind, char volume, int item, ProductPlan& p) {
        const int n = p.library.SampleSize;
        std::vector<Bytes> chars;
        for (CharPlan& c : p.chars) {
            // The limits must be in the record before it is encoded on the next line, or the file
            // would carry the not-set markers.
            if (c.stored_limits) set_stored_limits(c, n);
            chars.push_back(tvx::encode_characteristic_record(c.record));
        }
        files_.add_records(dir_ / characteristic_file_path(kind, volume, item), chars);
        // One clock serves all studies of the product, so each study is dated after the one before
        // it. Item 3 starts on 04-06-1994 at 07:00.
        Clock clock{1 + item % 12, 3 + item, 1994, 0};
        for (std::size_t s = 0; s < p.studies.size(); ++s) {
            const std::vector<Bytes> records = study_records(p, p.studies[s], clock);
            files_.add_records(dir_ / study_file_path(kind, volume, item, static_cast<int>(s + 1)),
                               records);
            // Leaves three slots free between studies. The first study of item 1 has 30 samples,
            // six full days from 02-04-1994, so the second one starts on 02-10-1994 at 13:21.
            for (int skip = 0; skip < 3; ++skip) clock.advance();
        }
    }

    // Builds the records of one study file: the header first, then one record per sample, so
    // sample k ends up at index k. The clock is passed by reference and is left at the slot after
    // the last sample.
    std::vector<Bytes> study_records(const ProductPlan& p, const StudyPlan& s, Clock& clock) {
        const int nchar = static_cast<int>(p.chars.size());
        const int n = p.library.SampleSize;
        StudyHeaderRecord header;
        header.StudyAttribute1 = s.attribute1;
        header.StudyAttribute2 = s.attribute2;
        header.StudyAttribute3 = s.attribute3;
        std::vector<Bytes> records{tvx::encode_study_header(header, nchar)};
        for (int k = 1; k <= s.samples; ++k) {
            SampleRecord sample;
            // A deleted study is marked by DLT in place of the first sample's date; its time,
            // readings and later samples are written as usual.
            sample.Date = (k == 1 && s.deleted) ? "DLT" : clock.date();
            sample.Time = clock.time();
            if (s.pattern == Pattern::shift && k == s.start) sample.Remark = "NEW MATERIAL LOT";
            if (s.pattern == Pattern::trend && k == s.start) sample.Remark = "TOOL CHANGE SKIPPED";
            // Characteristics draw from the generator in turn within each sample. Adding, removing
            // or moving one changes the readings of all that are generated after it.
            for (const CharPlan& c : p.chars) sample.blocks.push_back(block(c, s, k, n));
            records.push_back(tvx::encode_sample(sample, nchar, n));
            clock.advance();
        }
        return records;
    }

    // Makes the readings of one characteristic in sample k: random deviations around zero, a
    // target that the study's pattern may move, and their sum rounded to the decimals of the
    // characteristic.
    CharacteristicBlock block(const CharPlan& c, const StudyPlan& s, int k, int n) {
        CharacteristicBlock b;
        // Readings beyond the sample size keep the marker, since only the first n are overwritten
        // below.
        b.Measurement.fill(not_set_marker);
        // With skip_every at 4, samples 4, 8, 12 and so on carry flag S and no readings. The
        // return comes before the draws, so a skipped sample uses no random numbers.
        if (c.skip_every > 0 && k % c.skip_every == 0) {
            b.Flag = 'S';
            return b;
        }
        b.Flag = 'T';
        std::vector<double> e(static_cast<std::size_t>(n));
        double sum = 0;
        // Stores each deviation and adds it up in one step; the zone pattern needs the sum to take
        // the sample's own mean out again.
        for (double& v : e) sum += (v = c.sigma * random_.normal());
        const double sigma_x = c.sigma / std::sqrt(static_cast<double>(n));
        double target = c.mean;
        bool centred = false;
        switch (s.pattern) {
            case Pattern::in_control:
                break;
            case Pattern::shift:
                // A lasting step from sample start onwards. The second housing study moves by 1.2
                // sigmas at sample 25, which is about 2.7 sigmas of a mean of five.
                if (k >= s.start) target += s.amount * c.sigma;
                break;
            case Pattern::trend:
                // The drift grows from zero at sample start. In the third housing study, with
                // start 5 and 0.12 per sample, sample 25 is 20 * 0.12 = 2.4 sigmas off.
                if (k >= s.start) target += s.amount * c.sigma * (k - s.start);
                break;
            case Pattern::outliers:
                // Hits samples 7, 18, 29 and so on, upwards for odd numbers and downwards for even
                // ones. Only the first reading moves, so with five readings the mean shifts by 1.2
                // sigmas while the range grows sharply.
                if (k % 11 == 7) e[0] += (k % 2 ? 6.0 : -6.0) * c.sigma;
                break;
            case Pattern::zone: {
                // Points stay within 0.8 sigma of the centre until the eight newest, which
                // follow the rule's run.
                const int from_end = s.samples - k;
                // The newest sample has from_end 0 and takes column 7, the eighth newest takes
                // column 0. Older samples draw one more random number, which gives a value between
                // -0.8 and 0.8.
                const double z = from_end < 8 ? zone_runs()[static_cast<std::size_t>(s.zone_rule)]
                                                           [static_cast<std::size_t>(7 - from_end)]
                                              : 1.6 * random_.uniform() - 0.8;
                // The indexes are in sigmas of the sample mean, not of single readings. THICKNESS
                // has sigma 0.01 and n = 4, so sigma_x is 0.005 and an index of -3.4 puts the
                // point at 2.983, below its stored limit of 2.985.
                target = c.mean + z * sigma_x;
                centred = true;
                break;
            }
        }
        // Taking the mean of the deviations out makes the sample mean equal the target, apart from
        // rounding, while the spread within the sample stays random. Without it the noise of the
        // mean could undo or add a zone break.
        const double shift = centred ? sum / n : 0.0;
        for (std::size_t j = 0; j < e.size(); ++j)
            b.Measurement[j] = rounded(target + e[j] - shift, c.record.DecimalPlaces);
        return b;
    }
};

std::vector<ProductPlan> ctl_volume_a() {
    ProductPlan housing{product("BRG-HOUSING-4410", "BH-4410", 5), {}, {}};
    housing.chars = {
        with_nominal(make_char("BORE DIAMETER", "MM", 47.002, 0.006, 2, 3), 47.0, 0.025, 0.025),
        with_limits(with_nominal(make_char("BORE DEPTH", "MM", 12.50, 0.03, 2, 2), 12.5, 0.1, 0.1)),
        with_bounds(make_char("FACE RUNOUT", "MM TIR", 0.020, 0.004, 1, 3), std::nullopt, 0.05),
        with_bounds(make_char("HARDNESS", "HRC", 60.0, 0.5, 2, 1), 58.0, 62.0),
    };
    housing.studies = {study("J. MARSH", "LATHE 4", 30, Pattern::outliers),
                       study("K. OTIENO", "LATHE 4", 40, Pattern::shift, 25, 1.2),
                       study("J. MARSH", "LATHE 6", 25, Pattern::trend, 5, 0.12)};

    // Has neither characteristics nor studies; it is here so that the library holds a deleted
    // record between live ones.
    ProductPlan removed{product("OLD-BRACKET-01", "OB-01", 3), {}, {}};
    removed.library.Status = "DLT";

    ProductPlan zones{product("ZONE-TEST-PANEL", "ZT-01", 4), {}, {}};
    zones.library.StudyLabel1 = "PATTERN";
    zones.chars = {
        with_limits(with_nominal(make_char("THICKNESS", "MM", 3.0, 0.01, 1, 4), 3.0, 0.06, 0.06)),
        with_nominal(make_char("WIDTH", "MM", 25.0, 0.04, 2, 3), 25.0, 0.2, 0.2),
    };
    // Both tables are indexed by rule number, with entry 0 for the study in control, and have to
    // keep the row order of zone_runs.
    static const std::array<const char*, 11> names{
        "IN CONTROL", "BEYOND LCL", "BEYOND UCL", "2/3 A LOW", "2/3 A HIGH", "4/5 B LOW",
        "4/5 B HIGH", "7 BELOW",    "7 ABOVE",    "8 FALLING", "8 RISING"};
    static const std::array<int, 11> sizes{10, 12, 20, 25, 30, 35, 40, 45, 50, 55, 60};
    for (int rule = 1; rule <= 10; ++rule) {
        StudyPlan s = study(names[static_cast<std::size_t>(rule)], "PRESS 2",
                            sizes[static_cast<std::size_t>(rule)], Pattern::zone);
        s.zone_rule = rule;
        zones.studies.push_back(s);
    }
    // The study in control comes last, as study 11, so that studies 1 to 10 carry the number of
    // the rule they break.
    StudyPlan calm = study(names[0], "PRESS 2", sizes[0], Pattern::zone);
    zones.studies.push_back(calm);

    ProductPlan stem{product("VALVE-STEM-220", "VS-220", 3), {}, {}};
    stem.chars = {
        with_nominal(make_char("STEM DIAMETER", "MM", 7.985, 0.003, 1, 3), 7.985, 0.010, 0.010),
        with_nominal(make_char("SEAT ANGLE", "DEG", 45.05, 0.05, 2, 2), 45.0, 0.25, 0.25),
        with_limits(
            with_nominal(make_char("OVERALL LENGTH", "MM", 110.4, 0.05, 3, 2), 110.4, 0.2, 0.2)),
        with_nominal(make_char("THREAD PD", "MM", 5.350, 0.008, 1, 3), 5.35, 0.03, 0.03),
        with_nominal(make_char("GROOVE WIDTH", "MM", 1.60, 0.01, 1, 3), 1.6, 0.05, 0.0),
        with_nominal(make_char("GROOVE DEPTH", "MM", 0.80, 0.01, 1, 3), 0.8, 0.05, 0.05),
        with_bounds(make_char("TIP RADIUS", "MM", 0.50, 0.02, 1, 2), 0.4, 0.6),
        with_bounds(make_char("STRAIGHTNESS", "MM", 0.010, 0.002, 1, 3), std::nullopt, 0.02),
        skipping(
            with_bounds(make_char("SURFACE FINISH", "RA UM", 0.30, 0.04, 1, 2), std::nullopt, 0.4),
            4),
        with_bounds(make_char("CASE DEPTH", "MM", 0.45, 0.03, 1, 2), 0.3, std::nullopt),
    };
    stem.studies = {study("A. LINDQVIST", "GRINDER 1", 28, Pattern::shift, 15, -1.0),
                    study("A. LINDQVIST", "GRINDER 2", 14)};
    // Only the study is marked deleted; it still counts in StudyCount and its file is written.
    stem.studies[1].deleted = true;

    ProductPlan pin{product("DOWEL-PIN-6MM", "DP-6", 6), {}, {}};
    pin.chars = {
        with_nominal(make_char("PIN DIAMETER", "MM", 6.004, 0.002, 1, 4), 6.0, 0.012, 0.0)};
    pin.studies = {study("R. DUARTE", "CENTERLESS", 60, Pattern::trend, 30, 0.05)};

    // The order gives the item numbers, 1 for the housing to 5 for the pin. add_quality_demo
    // relies on the housing being first, both for the sample flags and for the gauge files.
    return {housing, removed, zones, stem, pin};
}

std::vector<ProductPlan> ctl_volume_b() {
    ProductPlan plate{product("COVER-PLATE-B2", "CP-B2", 2), {}, {}};
    plate.chars = {
        with_nominal(make_char("LENGTH", "MM", 120.02, 0.04, 3, 2), 120.0, 0.15, 0.15),
        with_nominal(make_char("WIDTH", "MM", 80.00, 0.03, 2, 2), 80.0, 0.1, 0.1),
        with_bounds(make_char("FLATNESS", "MM", 0.03, 0.006, 1, 3), std::nullopt, 0.05),
    };
    plate.studies = {study("T. NAKAMURA", "MILL 3", 20),
                     study("T. NAKAMURA", "MILL 3", 15, Pattern::shift, 8, 1.5)};

    ProductPlan gear{product("GEAR-BLANK-17T", "GB-17T", 4), {}, {}};
    gear.chars = {
        with_nominal(make_char("OUTER DIAMETER", "MM", 38.10, 0.01, 2, 3), 38.1, 0.04, 0.04),
        with_limits(with_nominal(make_char("BORE", "MM", 12.005, 0.003, 2, 3), 12.0, 0.018, 0.0)),
        with_nominal(make_char("FACE WIDTH", "MM", 10.00, 0.02, 2, 2), 10.0, 0.1, 0.1),
        with_bounds(make_char("RUNOUT", "MM", 0.015, 0.004, 1, 3), std::nullopt, 0.03),
        with_bounds(make_char("HARDNESS", "HB", 210.0, 4.0, 3, 0), 190.0, 230.0),
    };
    gear.studies = {study("M. OKAFOR", "LATHE 2", 35, Pattern::outliers)};
    return {plate, gear};
}

// The products of this kind have a sample size of 1, so each point is a single reading. For ZONE 3
// TEMP that gives stored limits of 180 plus and minus 3 * 1.2, or 176.4 and 183.6, and a range
// limit that uses the two-point factors.
std::vector<ProductPlan> mvg_volume_a() {
    ProductPlan batch{product("MIX-BATCH-PH", "MB-PH", 1), {}, {}};
    batch.library.StudyLabel1 = "BATCH";
    batch.chars = {
        with_nominal(make_char("PH", "PH", 7.02, 0.06, 2, 2), 7.0, 0.3, 0.3),
        with_bounds(make_char("VISCOSITY", "CP", 1250.0, 18.0, 4, 0), 1180.0, 1320.0),
    };
    batch.studies = {study("B-1041", "TANK 3", 30, Pattern::trend, 12, 0.15),
                     study("B-1042", "TANK 3", 20, Pattern::shift, 11, -1.5)};

    ProductPlan oven{product("OVEN-TEMP-Z3", "OT-Z3", 1), {}, {}};
    oven.chars = {with_limits(
        with_nominal(make_char("ZONE 3 TEMP", "DEG C", 180.0, 1.2, 3, 1), 180.0, 5.0, 5.0))};
    oven.studies = {study("NIGHT", "OVEN 1", 45, Pattern::outliers)};
    return {batch, oven};
}

std::vector<ProductPlan> mvg_volume_b() {
    ProductPlan cure{product("CURE-TIME-RESIN", "CT-R7", 1), {}, {}};
    cure.chars = {with_bounds(make_char("CURE TIME", "MIN", 42.0, 0.8, 2, 1), std::nullopt, 45.0)};
    cure.studies = {study("LAB", "PRESS 9", 25)};
    return {cure};
}

// ---- gauge files ----------------------------------------------------------------------------

// One file per characteristic of "BRG-HOUSING-4410": header lines 1 to 11 (the reading count
// from column 28 of line 10), then one reading per line from column 13; the first line of each
// sample starts "01", the others "10".
std::string gauge_file(const CharPlan& c, int samples, int n, Random& random) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    line("GAUGE DATA FILE");
    line("STATION 2");
    line("OPERATOR: J. MARSH");
    line("PART: BRG-HOUSING-4410");
    line("FEATURE: " + c.record.CharName);
    line("UNITS: " + trim_right(c.record.CharDescription));
    line("");
    line("");
    line("");
    char text[64];
    // Padding the caption to 27 characters is what puts the count in column 28.
    std::snprintf(text, sizeof text, "%-27s%d", "NUMBER OF READINGS", samples * n);
    line(text);
    line("CODE  SEQ       READING");
    int seq = 0;
    for (int k = 0; k < samples; ++k)
        for (int j = 0; j < n; ++j) {
            const double value = c.mean + c.sigma * random.normal();
            // Code, two blanks, a four-digit sequence number and four blanks make 12 characters,
            // so the reading starts in column 13. The sequence number runs on through the file
            // instead of restarting with each sample.
            std::snprintf(text, sizeof text, "%s  %04d    %10.*f", j == 0 ? "01" : "10", ++seq,
                          c.record.DecimalPlaces, static_cast<double>(rounded(value, 4)));
            line(text);
        }
    return out;
}

}  // namespace

void add_quality_demo(const fs::path& dir, FileSet& files, Random& random) {
    QualityWriter quality(dir, files, random);
    quality.labels("CTL", {"PLANT 1 - MACHINING", "PLANT 2 - FINISHING"});
    quality.labels("MVG", {"PROCESS LINE 3", "RESIN CURE LAB"});
    // Kept in a variable because the housing plan is needed again below; volume works on a copy.
    const std::vector<ProductPlan> ctl_a = ctl_volume_a();
    quality.volume("CTL", 'A', ctl_a);
    quality.volume("CTL", 'B', ctl_volume_b());
    quality.volume("MVG", 'A', mvg_volume_a());
    quality.volume("MVG", 'B', mvg_volume_b());
    quality.sample_flags("CTL", 'A', 1, 1, ctl_a[0].studies[0].samples);

    // The gauge readings are drawn afresh from the same process as the studies, eight samples of
    // five per characteristic, and do not repeat measurements in the database. They come after all
    // volumes, so a change here leaves the quality databases alone but alters whatever is drawn
    // next.
    const ProductPlan& housing = ctl_a[0];
    for (std::size_t c = 0; c < housing.chars.size(); ++c)
        files.add(dir / "GAUGE" / ("BH4410-" + std::to_string(c + 1) + ".TXT"),
                  gauge_file(housing.chars[c], 8, housing.library.SampleSize, random));
}

}  // namespace tvxdb
