#include "fixture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace lifeplot_test {

namespace fs = std::filesystem;

Install::Install(const std::string& display, const std::string& data_path) {
    write_cnf(display, data_path);
}

Install::~Install() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void Install::write_cnf(const std::string& display, const std::string& data_path) {
    support::write_file(dir + "/WBL.CNF",
                        "\"" + data_path + "\",\"" + display + "\",\"RELIABILITY LAB\"\r\n");
}

namespace {

std::string bytes_text(const tvx::Bytes& b) {
    return std::string(b.begin(), b.end());
}

void write_study_file(const std::string& path, const Study& s, tvx::Layout layout) {
    tvx::StudyValues v;
    v.TestValue = s.values;
    v.ValueState = s.states.empty() ? std::string(s.values.size(), 'F') : s.states;
    v.record2 = tvx::Bytes(tvx::study_record_length, ' ');
    tvx::StudyRecords rec = tvx::encode_study(v, layout);
    if (s.stored_n >= 0) tvx::put_i16(rec.record2, 38, static_cast<std::int16_t>(s.stored_n));
    std::string bytes(tvx::study_record_length, ' ');  // record 1, not read
    bytes += bytes_text(rec.record2);
    for (const tvx::Bytes& page : rec.pages) bytes += bytes_text(page);
    support::write_file(path, bytes);
}

}  // namespace

void Install::write_library(const std::vector<Part>& parts, tvx::Layout layout, int stored_parts,
                            const std::string& data_dir) {
    const std::string base = data_dir.empty() ? dir : dir + "/" + data_dir;
    fs::create_directories(base);
    tvx::LibraryHeader header;
    header.PartCount = stored_parts >= 0 ? stored_parts : static_cast<int>(parts.size());
    header.FormatLetter = layout == tvx::Layout::current ? 'T' : ' ';
    std::string library = bytes_text(tvx::encode_library_header(header));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        tvx::PartRecord rec;
        rec.PartNumber = parts[p].number;
        rec.CharTested = parts[p].tested;
        rec.PartStudyCount = parts[p].stored_study_count >= 0
                                 ? parts[p].stored_study_count
                                 : static_cast<int>(parts[p].studies.size());
        for (std::size_t s = 0; s < parts[p].studies.size(); ++s) {
            const Study& st = parts[p].studies[s];
            rec.studies.push_back({st.date, static_cast<int>(st.values.size())});
            write_study_file(base + "/W-" + std::to_string(p + 1) + "-" + std::to_string(s + 1), st,
                             layout);
        }
        library += bytes_text(tvx::encode_part(rec, layout));
    }
    support::write_file(base + "/LIBRARY.W", library);
}

support::RunResult Install::run(const std::string& keys, const support::Env& env) const {
    return support::run_program("LIFEPLOT", keys, dir, env);
}

std::string Install::file(const std::string& name) const {
    return support::read_file(dir + "/" + name);
}

std::vector<std::string> Install::printer_jobs() const {
    std::vector<std::string> names;
    if (!fs::exists(dir + "/printer")) return names;
    for (const auto& e : fs::directory_iterator(dir + "/printer"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Study failures(std::vector<float> values, const std::string& date) {
    return {date, std::move(values), "", -1};
}

bool Image::lit(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[i] || rgb[i + 1] || rgb[i + 2];
}

Image read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return out;
}

}  // namespace lifeplot_test
