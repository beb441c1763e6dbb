/*
 * Builds a temporary installation on disk for SHORTRUN tests and takes apart what a run showed.
 * Product and Study descriptions are encoded into library, characteristic and study files that
 * belong together by name: a product's place in the list becomes its item number, a study's place
 * the file extension. A test writes its files, calls run, then picks screens, text cells and
 * colours out of the transcript. The directory is removed with the Install object.
 */
#include "quality_install.h"

#include <filesystem>
#include <stdexcept>

#include "tvx/bytes.h"

namespace shortrun_test {

namespace fs = std::filesystem;

namespace {

std::string text_of(const tvx::Bytes& bytes) {
    // Built from the range, since the records are binary and may hold NUL bytes.
    return std::string(bytes.begin(), bytes.end());
}

std::string study_bytes(const Product& p, const Study& s) {
    const int chars = static_cast<int>(p.chars.size());
    tvx::StudyHeaderRecord header;
    header.StudyAttribute1 = s.attribute;
    // Header and samples follow each other without separators, so both encoders need the same
    // number of characteristics.
    std::string bytes = text_of(tvx::encode_study_header(header, chars));
    for (int k = 1; k <= s.samples; ++k) {
        tvx::SampleRecord sample;
        // A deleted study is marked in the date of its first sample alone; the later samples keep
        // their real date.
        sample.Date = (k == 1 && s.deleted) ? "DLT" : s.date;
        sample.Time = "08:00";
        for (int c = 0; c < chars; ++c) {
            tvx::CharacteristicBlock block;
            block.Flag = 'T';
            // Stops at the sample size or the end of the array, whichever comes first. A sample of
            // 3 reads 10.0, 10.1, 10.2, and every sample and characteristic gets the same values,
            // which keeps the results easy to work out.
            for (int j = 0; j < p.sample_size && j < tvx::max_sample_size; ++j)
                block.Measurement[static_cast<std::size_t>(j)] =
                    10.0f + 0.1f * static_cast<float>(j);
            sample.blocks.push_back(block);
        }
        bytes += text_of(tvx::encode_sample(sample, chars, p.sample_size));
    }
    return bytes;
}

}  // namespace

Product product(const std::string& text, const std::string& id, int chars, int studies,
                int samples) {
    Product p;
    p.text = text;
    p.id = id;
    // The nominal is 10 plus the number, so CH2 DIAMETER has 12.
    for (int c = 1; c <= chars; ++c)
        p.chars.push_back({"CH" + std::to_string(c) + " DIAMETER", 10.0f + static_cast<float>(c)});
    // The last digit of the number completes the day, which stays between 10 and 19: study 3 is
    // dated 03-13-2025 and study 10 is dated 03-10-2025.
    for (int s = 1; s <= studies; ++s)
        p.studies.push_back(
            {samples, "03-1" + std::to_string(s % 10) + "-2025", "OP-" + std::to_string(s)});
    return p;
}

Install::Install(const std::string& display, const std::string& scheme) {
    write_setup(display, scheme);
}

Install::~Install() {
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from inside a destructor.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void Install::write_setup(const std::string& display, const std::string& scheme) {
    // One line of four quoted fields, with the display second and the scheme third.
    support::write_file(dir + "/SP.DAT", "\"\",\"" + display + "\",\"" + scheme + "\",\"1\"\r\n");
}

void Install::write_library(const std::vector<Product>& products, const std::string& kind,
                            char volume) {
    // For kind CTL and volume A the library is CTLDATA/CTL-LIB.A, the first product's
    // characteristics are in CTLDATA/A/CTL-1 and its third study in CTLDATA/A/CTL-1.3.
    const std::string base = dir + "/" + kind + "DATA";
    fs::create_directories(base + "/" + std::string(1, volume));
    std::string library;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const Product& p = products[i];
        const int item = static_cast<int>(i) + 1;
        tvx::LibraryRecord rec;
        // A deleted product keeps its record and its number, so the files of those after it do not
        // shift.
        rec.Status = p.deleted ? "DLT" : "";
        rec.ProductText = p.text;
        rec.IdentificationText = p.id;
        rec.StudyLabel1 = p.study_label;
        // A negative stored count means "count the list"; 0 or more is written as it stands, so a
        // test can make the library disagree with the files. The study count works the same way.
        rec.CharCount =
            p.stored_char_count >= 0 ? p.stored_char_count : static_cast<int>(p.chars.size());
        rec.SampleSize = p.sample_size;
        rec.StudyCount =
            p.stored_study_count >= 0 ? p.stored_study_count : static_cast<int>(p.studies.size());
        library += text_of(tvx::encode_library_record(rec));
        const std::string prefix =
            base + "/" + std::string(1, volume) + "/" + kind + "-" + std::to_string(item);
        std::string chars;
        for (const Characteristic& c : p.chars) {
            tvx::CharacteristicRecord cr;
            cr.CharName = c.name;
            cr.Nominal = c.nominal;
            chars += text_of(tvx::encode_characteristic_record(cr));
        }
        // A product without characteristics gets no file at all, not an empty one. Likewise a
        // study whose file flag is off leaves a gap in the numbering.
        if (!p.chars.empty()) support::write_file(prefix, chars);
        for (std::size_t s = 0; s < p.studies.size(); ++s)
            if (p.studies[s].file)
                support::write_file(prefix + "." + std::to_string(s + 1),
                                    study_bytes(p, p.studies[s]));
    }
    support::write_file(base + "/" + kind + "-LIB." + std::string(1, volume), library);
}

void Install::write_labels(const std::string& kind, const std::vector<std::string>& labels) {
    std::string bytes;
    // Always ten labels of 20 characters, 200 bytes: missing ones are blank, longer ones are cut
    // and any past the tenth are ignored.
    for (std::size_t v = 0; v < 10; ++v) {
        std::string label = v < labels.size() ? labels[v] : "";
        label.resize(20, ' ');
        bytes += label;
    }
    fs::create_directories(dir + "/" + kind + "DATA");
    support::write_file(dir + "/" + kind + "DATA/Vol-LBL", bytes);
}

support::RunResult Install::run(const std::string& keys, const support::Env& env) const {
    return support::run_program("SHORTRUN", keys, dir, env);
}

// Names of files and directories relative to the installation, without the screen images and print
// jobs a run leaves. Comparing two trees shows what was created or removed, not changed contents.
std::set<std::string> Install::tree() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (name.rfind("screen", 0) == 0 || name.rfind("printer", 0) == 0) continue;
        names.insert(name);
    }
    return names;
}

std::string screen(const std::string& transcript, int n) {
    const std::vector<std::string> all = support::screens_of(transcript);
    const int count = static_cast<int>(all.size());
    // Counts from 1, or from the end when negative: of three screens -1 gives index 2. Asking for
    // 0 or too far either way gives an empty string.
    const int index = n < 0 ? count + n : n - 1;
    if (index < 0 || index >= count) return "";
    return all[static_cast<std::size_t>(index)];
}

namespace {

std::u32string decode_utf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        std::size_t len = 1;
        // The first byte tells the length and gives the top bits, each later byte adds six more:
        // E2 94 80 becomes 2, then 94, then 2500 in hex. Bytes below C0 stand for themselves, and
        // a sequence cut off at the end stops with the string.
        if (c >= 0xF0) {
            cp = c & 0x07u;
            len = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0Fu;
            len = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1Fu;
            len = 2;
        }
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out += cp;
        i += len;
    }
    return out;
}

// Line `index` (0 = the header line) of a screen's text.
std::string line_of(const std::string& screen_text, int index) {
    std::size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = screen_text.find('\n', at);
        if (at == std::string::npos) return "";
        ++at;
    }
    // On the last line find gives npos, and substr then takes all that is left.
    return screen_text.substr(at, screen_text.find('\n', at) - at);
}

}  // namespace

std::u32string cells(const std::string& screen_text, int row, int col, std::size_t length) {
    const std::u32string line = decode_utf8(line_of(screen_text, row));
    if (static_cast<std::size_t>(col - 1) >= line.size()) return U"";
    return line.substr(static_cast<std::size_t>(col - 1), length);
}

std::u32string wide(const std::string& ascii) {
    // Widens each char by itself, so the text has to be plain ASCII.
    return std::u32string(ascii.begin(), ascii.end());
}

std::string colour(const std::string& screen_text, int row, int col) {
    // The colours follow the 25 text rows and the "--- colours" line.
    const std::string line = line_of(screen_text, 26 + row);
    return line.substr(static_cast<std::size_t>(2 * (col - 1)), 2);
}

}  // namespace shortrun_test
