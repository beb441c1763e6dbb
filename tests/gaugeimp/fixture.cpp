/*
 * Builds the input of a GAUGEIMP test, runs the program in-process and decodes what it left
 * behind. A test calls product() first, because it sets the characteristic count and sample size
 * that block(), samples() and flags() rely on, then writes gauge files and calls run() with
 * scripted keys. Each run gets its own fake machine, and its screens, titles and way of ending are
 * copied into a Run. The study and flag files stay in the folder, where samples() and flags() read
 * them afterwards.
 */
#include "fixture.h"

#include <cstdio>

#include "gaugeimp.h"
#include "support/fake_machine.h"
#include "support/quality_install.h"

namespace gaugeimp_test {

std::string gauge_file(const std::vector<std::vector<std::string>>& groups, int count) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    for (int n = 1; n <= 9; ++n) line("HEADER LINE " + std::to_string(n));
    int readings = 0;
    for (const auto& g : groups) readings += static_cast<int>(g.size());
    char text[64];
    // The text is padded to 27 characters, which puts the number at column 28.
    std::snprintf(text, sizeof text, "%-27s%d", "NUMBER OF READINGS", count < 0 ? readings : count);
    line(text);
    line("CODE  SEQ       READING");
    int seq = 0;
    for (const auto& g : groups)
        for (std::size_t j = 0; j < g.size(); ++j) {
            // Code, two blanks and four digits make 8 characters, and four more blanks put the
            // reading at column 13. The sequence runs on across groups: sizes 2 and 1 give 01
            // 0001, 10 0002, 01 0003. From 10000 on it has five digits and moves the reading to
            // column 14.
            std::snprintf(text, sizeof text, "%s  %04d", j == 0 ? "01" : "10", ++seq);
            line(std::string(text) + "    " + g[j]);
        }
    return out;
}

std::string gauge_file(int groups, int size) {
    std::vector<std::vector<std::string>> g(static_cast<std::size_t>(groups));
    int k = 0;
    for (auto& group : g)
        for (int j = 0; j < size; ++j) {
            char text[16];
            // The counter runs on across groups, so 3 groups of 5 hold 1.001 to 1.015. Past 999 it
            // would give "1.1000", which has the value of 1.100 again.
            std::snprintf(text, sizeof text, "1.%03d", ++k);
            group.emplace_back(text);
        }
    return gauge_file(g);
}

std::string garbage(std::uint32_t seed, int bytes) {
    std::string out;
    for (int k = 0; k < bytes; ++k) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on every platform.
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles.
        seed = seed * 1103515245u + 12345u;
        out += static_cast<char>(seed >> 24);
    }
    return out;
}

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

std::string key(int scan) {
    return pc::extended(scan);
}

std::vector<std::string> name_files(const std::vector<std::string>& names) {
    std::vector<std::string> keys;
    for (const std::string& name : names) {
        // An empty name types nothing and leaves just its Enter, which skips the field: "G:\A.TXT"
        // and "" make 8 + 1 + 1 keys before F1.
        for (const std::string& k : typed(name)) keys.push_back(k);
        keys.push_back(enter);
    }
    keys.push_back(key(pc::key::f1));
    return keys;
}

std::string Run::at(int wait, int row, int col, int width) const {
    // With 4 waits, -1 becomes index 3. Going back further than the first wait wraps to a huge
    // index, which at() turns into an exception.
    const auto& rows = waits.at(wait < 0 ? waits.size() - static_cast<std::size_t>(-wait)
                                         : static_cast<std::size_t>(wait));
    return rows.at(static_cast<std::size_t>(row - 1))
        .substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

void Database::product(const std::vector<int>& decimals, int size, int samples) {
    char_count = static_cast<int>(decimals.size());
    // Both members are set before anything is written, since the study below and the later
    // decoding must use the same sizes.
    sample_size = size;
    const support::QualityDatabase db(*this);
    std::vector<tvx::CharacteristicRecord> chars;
    for (std::size_t c = 0; c < decimals.size(); ++c) {
        tvx::CharacteristicRecord r;
        r.CharName = "CHAR " + std::to_string(c + 1);
        r.DecimalPlaces = decimals[c];
        chars.push_back(r);
    }
    db.characteristics(1, chars);
    tvx::StudyHeaderRecord header;
    header.StudyAttribute1 = "J. MARSH";
    header.StudyAttribute2 = "LATHE 4";
    tvx::SampleRecord rec;
    rec.Date = "03-14-2025";
    rec.Time = "08:00";
    tvx::CharacteristicBlock b;
    b.Flag = 'T';
    // Fills the whole array, whatever the sample size.
    b.Measurement.fill(9.0f);
    rec.blocks.assign(static_cast<std::size_t>(char_count), b);
    db.study(1, 1, header, std::vector<tvx::SampleRecord>(static_cast<std::size_t>(samples), rec),
             char_count, sample_size);
}

tvx::HandOffBlock Database::block() const {
    tvx::HandOffBlock b;
    b.Volume = "A";
    b.ItemNumber = 1;
    b.StudyNumber = 1;
    b.ProductText = "BRG-HOUSING-4410";
    b.IdentificationText = "BH-4410 ";
    b.StudyLabel1 = "OPERATOR  ";
    b.StudyAttribute1 = "J. MARSH  ";
    b.CharNumber = 1;
    b.StudyLabel2 = "MACHINE   ";
    b.CharCount = char_count;
    b.StudyCount = 1;
    // The folder ends in a slash so that file names can be appended directly.
    b.DataPath = root.string() + "/";
    b.DisplayType = "C";
    b.ColourScheme = "C";
    b.ReturnCode = 0;
    b.DatabaseKind = "CTL";
    // A recognisable text that the tests expect to find unchanged in the block handed over.
    b.Reserved27 = "KX-ENT'S OWN";
    b.SampleSize = sample_size;
    return b;
}

Run Database::run(const std::vector<std::string>& keys, const std::string& faults) const {
    return run(block(), keys, faults);
}

Run Database::run(const tvx::HandOffBlock& block, const std::vector<std::string>& keys,
                  const std::string& faults, bool kx_ent) const {
    pc::Settings settings;
    settings.faults = faults;
    // A fixed clock lets the tests expect the exact date and time in new samples.
    settings.clock = "01-02-2026 10:20:30";
    settings.drives['G' - 'A'] = (root / "GAUGE").string();
    settings.lock_wait_s = lock_wait_s;
    support::FakeMachine m(keys, settings);
    // The hook is set just when the test supplied a function, as calling an empty std::function
    // would throw.
    if (at_key_wait)
        m.backend->on_wait = [&](const pc::Screen& screen) {
            std::vector<std::string> rows;
            for (int row = 1; row <= 25; ++row)
                rows.push_back(support::ScriptBackend::row_text(screen, row));
            at_key_wait(rows);
        };
    if (kx_ent) m.launcher->installed = {"KX-ENT"};
    // The block must be in the machine before the program starts, as the hand-off from KX-ENT
    // would be.
    m.machine->take_over(tvx::write_handoff_block(block));
    Run r;
    // A run ends by returning, by starting another program or by exiting. After a start, status
    // stays -1 and the block handed over is decoded.
    try {
        r.status = gaugeimp::run(*m.machine);
    } catch (const support::ProgramStarted& started) {
        r.started = started.start;
        r.handed = tvx::read_handoff_block(*m.launcher->handed_over);
    } catch (const pc::ProgramExit& e) {
        r.status = e.status;
    }
    // Copied after the try block, so all three endings keep their screens; the machine is gone
    // once this function returns.
    r.waits = m.backend->screens_at_waits;
    r.titles = m.backend->title_at_waits;
    return r;
}

std::vector<tvx::SampleRecord> Database::samples() const {
    const std::string bytes = study_bytes();
    const auto length = static_cast<std::size_t>(tvx::quality_study_record_length(char_count));
    std::vector<tvx::SampleRecord> out;
    // Starts one record in, past the study header. With three characteristics a record is 125
    // bytes, so a file of 875 gives six samples. An incomplete record at the end is left out.
    for (std::size_t at = length; at + length <= bytes.size(); at += length) {
        const tvx::Bytes rec(bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(at + length));
        out.push_back(tvx::decode_sample(rec, char_count, sample_size));
    }
    return out;
}

std::vector<tvx::SampleFlagRecord> Database::flags() const {
    // A missing flag file counts as no flags. Its 45-byte records start at byte 0 with no header,
    // so 450 bytes give ten.
    const std::string bytes = exists("CTLDATA/A/CTLX-1.1") ? read("CTLDATA/A/CTLX-1.1") : "";
    std::vector<tvx::SampleFlagRecord> out;
    for (std::size_t at = 0; at + 45 <= bytes.size(); at += 45)
        out.push_back(tvx::decode_sample_flag(tvx::Bytes(
            bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 45))));
    return out;
}

}  // namespace gaugeimp_test
