// MULTCHRT screens run in-process: paging, switching views without the disk, the zone view's
// bands, labels and points, printing, the hand-over by ReturnCode, and bad blocks and studies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "fixture.h"
#include "support/lock_holder.h"
#include "support/run_program.h"

namespace {

using multchrt_test::characteristic;
using multchrt_test::Database;
using multchrt_test::RunResult;
using multchrt_test::sample;
using multchrt_test::Snapshot;

// Leftmost text column of each of the four panels, 19 columns apart.
const int panel_cols[] = {3, 22, 41, 60};

std::vector<tvx::CharacteristicRecord> named_chars(int count) {
    std::vector<tvx::CharacteristicRecord> chars;
    for (int c = 1; c <= count; ++c) chars.push_back(characteristic("C" + std::to_string(c)));
    return chars;
}

// `count` samples of `chars` characteristics with n = 3, every one with data.
std::vector<tvx::SampleRecord> samples(int count, int chars) {
    std::vector<tvx::SampleRecord> out;
    for (int k = 0; k < count; ++k) {
        std::vector<std::vector<float>> values;
        for (int c = 0; c < chars; ++c) {
            // The readings repeat after five samples: for the first characteristic v runs 10.0,
            // 10.2, 10.4, 10.1, 10.3. The three readings of a sample always span 0.3, so both the
            // means and the ranges give usable limits.
            const float v = 10.0f + static_cast<float>((k * 7 + c) % 5) * 0.1f;
            values.push_back({v, v + 0.2f, v - 0.1f});
        }
        out.push_back(sample(values));
    }
    return out;
}

// The caption or the notice of each of the four panels.
std::vector<std::string> panels(const Snapshot& s) {
    std::vector<std::string> out;
    for (int col : panel_cols) {
        // The notice starts three columns into the panel on row 5, whereas a charted panel is
        // known by its caption on row 17. Looking for the notice first gives one comparable string
        // per panel in either case.
        if (s.at(5, col + 3, 13) == "  NO REPORT  ")
            out.push_back("NO REPORT");
        else
            out.push_back(s.at(17, col, 18));
    }
    return out;
}

std::vector<std::string> captions(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) {
        // A leading N marks the NO REPORT notice, which is kept as it is. Anything else becomes a
        // caption padded to the 18 characters that panels() cuts out, so a characteristic whose
        // name starts with N cannot be expected through this helper.
        std::string text = n[0] == 'N' ? std::string(n) : "CHAR: " + std::string(n);
        if (n[0] != 'N') text.resize(18, ' ');
        out.push_back(text);
    }
    return out;
}

TEST(MultiChart, SixCharacteristicsPagedFourAtATime) {
    Database db;
    db.product(1, named_chars(6), 3, samples(10, 6));
    // The screen is kept before each key is taken, so waits[0] is the opening page and waits[i]
    // shows the effect of key i - 1. The last key, 6, leaves without another wait, which makes
    // five keys give five waits.
    const RunResult r = db.run(db.block(1, 6, 3), {"2", "1", "1", "2", "6"});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.waits.size(), 5u);
    const auto first = captions({"C1", "C2", "C3", "C4"});
    const auto second = captions({"C5", "C6", "NO REPORT", "NO REPORT"});
    EXPECT_EQ(panels(r.waits[0]), first);
    EXPECT_EQ(panels(r.waits[1]), first);  // PREV from 1 to 4 changes nothing
    EXPECT_EQ(panels(r.waits[2]), second);
    // The page after C5 and C6 has no characteristics at all but can still be reached; going back
    // from it returns to C5.
    EXPECT_EQ(panels(r.waits[3]), captions({"NO REPORT", "NO REPORT", "NO REPORT", "NO REPORT"}));
    EXPECT_EQ(panels(r.waits[4]), second);
    const Snapshot& s = r.waits[2];
    EXPECT_EQ(s.mode, pc::Mode::cga640);
    // Column 44 is panel 3 (41) plus the same offset of three at which panels() looks for the
    // notice.
    EXPECT_EQ(s.at(8, 44, 13), "NO SUCH CHAR.");
    EXPECT_EQ(s.at(10, 44, 7), "     OR");
    EXPECT_EQ(s.at(12, 44, 12), "2 POINTS MIN");
    EXPECT_EQ(s.at(23, 3, 66),
              "<1>  Next          <2>  Previous      <3>  XR / Cap.     <4>  Zoom");
    EXPECT_EQ(s.at(24, 3, 48), "<5>  N/A           <6>  Exit          <P>  Print");
}

TEST(MultiChart, KeyThreeSwitchesAllPanelsWithoutReadingTheDisk) {
    Database db;
    db.product(1, named_chars(4), 3, samples(10, 4));
    // Four characteristic records and ten samples are read at start: the 15th read fails.
    const std::string faults = "read=57@15";
    // Switching there and back covers both directions; a read in either one would be the 15th and
    // end the run with failure 57.
    const RunResult r = db.run(db.block(1, 4, 3), {"3", "3", "6"}, faults);
    EXPECT_EQ(r.failure, 0);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.waits.size(), 3u);
    for (int col : panel_cols) {
        EXPECT_EQ(r.waits[1].at(20, col, 8), "X BAR : ");
        EXPECT_EQ(r.waits[1].at(21, col, 8), "SIGMA : ");
        EXPECT_EQ(r.waits[2].at(17, col, 6), "CHAR: ");
        // Row 20 held the X BAR figure one screen earlier, so blanks here show that the capability
        // text is cleared on the way back.
        EXPECT_EQ(r.waits[2].at(20, col, 8), "        ");
    }
    // NEXT loads again, and meets the failure.
    EXPECT_EQ(db.run(db.block(1, 4, 3), {"1", "6"}, faults).failure, 57);
}

// The nine pixels of a point's marker around (x, y) on the 640 x 200 screen.
bool marker_at(const Snapshot& s, int x, int y) {
    // All nine pixels must be lit, so a line merely crossing the spot does not count as a marker.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (s.pixel(x + dx, y + dy) != 1) return false;
    return true;
}

TEST(MultiChart, PointsBeyondALimitAndTheMovingRangeChart) {
    Database db;
    auto chars = named_chars(1);
    chars[0].StoredValues[2] = 0;  // limits from the record: X 0 to 6, R up to 6
    chars[0].StoredValues[3] = 6;
    chars[0].StoredValues[4] = 6;
    std::vector<tvx::SampleRecord> w;
    // One reading per sample, so the lower chart has to use moving ranges. With limits 0 and 6 the
    // reading 3 lies at (3 - 0) / 6 = 0.5, and 1000 would lie far off the chart.
    for (float v : {3.0f, 3.0f, 3.0f, 3.0f, 1000.0f}) w.push_back(sample({{v}}));
    db.product(1, chars, 1, w);
    const RunResult r = db.run(db.block(1, 1, 1), {"6"});
    ASSERT_EQ(r.waits.size(), 1u);
    const Snapshot& s = r.waits[0];
    // Panel 1 spans pixels 16 to 159 for x -0.5 to 26.5; the X chart rows 8 to 79 for y -0.2
    // to 1.2, the R chart rows 80 to 127.
    const auto px = [](double x) { return int(std::nearbyint(16 + (x + 0.5) * 143 / 27)); };
    // Both charts cover y -0.2 to 1.2, but the upper one has 71 pixel steps for it and the lower
    // one 47. Height 1.075 therefore falls on row 14 above and on row 84 below.
    const auto x_py = [](double y) { return int(std::nearbyint(8 + (1.2 - y) * 71 / 1.4)); };
    const auto r_py = [](double y) { return int(std::nearbyint(80 + (1.2 - y) * 47 / 1.4)); };
    for (int j : {1, 2, 3, 4}) EXPECT_TRUE(marker_at(s, px(j), x_py(0.5))) << j;
    // Far above the UCL, drawn at the fixed height 1.075.
    EXPECT_TRUE(marker_at(s, px(5), x_py(1.075)));
    // Moving ranges 0, 0, 0, 997 from x = 2: no marker at x = 1.
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(s.pixel(px(1) + dx, r_py(0) - 1), 0);
    EXPECT_TRUE(marker_at(s, px(2), r_py(0)));
    EXPECT_TRUE(marker_at(s, px(3), r_py(0)));
    EXPECT_TRUE(marker_at(s, px(4), r_py(0)));
    EXPECT_TRUE(marker_at(s, px(5), r_py(1.075)));
    EXPECT_EQ(s.at(19, 3, 13), "POINT OUTSIDE");  // record limits: tested with 5 points
}

TEST(MultiChart, OnlyTheWindowIsReadFromALongStudy) {
    Database db;
    // The study is far longer than the window, so reading it from the start would run into the
    // fault long before the newest samples.
    db.product(1, named_chars(4), 3, samples(30000, 4));
    tvx::HandOffBlock b = db.block(1, 4, 3);
    // A code that leads to a hand-over, so that the first sample of the window can be read from
    // the block handed on.
    b.ReturnCode = 400;
    // Four characteristic records and the 25 newest samples: a 30th read would fail.
    const RunResult r = db.run(b, {"6"}, "read=57@30");
    EXPECT_EQ(r.failure, 0);
    ASSERT_TRUE(r.handed.has_value());
    // 30000 - 25 + 1 = 29976: the window ends at the newest sample.
    EXPECT_EQ(*r.handed->find("FirstSample"), "29976");
    EXPECT_EQ(panels(r.waits[0]), captions({"C1", "C2", "C3", "C4"}));
}

TEST(MultiChart, CapabilityFigures) {
    Database db;
    auto chars = named_chars(2);
    // Gives the limits 10 - 0.5 = 9.50 and 10 + 0.5 = 10.50 that are expected on rows 18 and 19.
    chars[0].Nominal = 10;
    chars[0].PlusTolerance = 0.5f;
    chars[0].MinusTolerance = 0.5f;
    chars[0].DigitsLeft = 2;
    chars[0].DecimalPlaces = 2;
    // No limits and every measurement equal: sigma 0, the figures without a picture.
    std::vector<tvx::SampleRecord> w;
    for (float v : {9.9f, 10.1f, 10.0f, 10.0f}) w.push_back(sample({{v}, {7}}));
    db.product(1, chars, 1, w);
    const RunResult r = db.run(db.block(1, 2, 1), {"3", "6"});
    ASSERT_EQ(r.waits.size(), 2u);
    const Snapshot& s = r.waits[1];
    EXPECT_EQ(s.at(17, 3, 15), "CHAR: C1       ");
    EXPECT_EQ(s.at(18, 3, 15), "LS    :   9.50 ");
    EXPECT_EQ(s.at(19, 3, 15), "US    :  10.50 ");
    // The mean is shown with one decimal more than the record asks for: three for C1, which has 2,
    // and four for C2, which keeps the default of 3.
    EXPECT_EQ(s.at(20, 3, 15), "X BAR :  10.000");
    // The tolerance lines carry their labels beside the picture, with US on the higher row because
    // y grows upwards.
    EXPECT_EQ(s.at(13, 4, 2), "LS");
    EXPECT_EQ(s.at(5, 4, 2), "US");
    EXPECT_EQ(s.at(17, 22, 14), "CHAR: C2      ");
    EXPECT_EQ(s.at(18, 22, 14), "              ");
    EXPECT_EQ(s.at(20, 22, 16), "X BAR :   7.0000");
    EXPECT_EQ(s.at(21, 22, 17), "SIGMA :  0.000000");
    // Panel 2 (pixels 168 to 311 across, rows 2 to 16) holds no picture.
    for (int y = 8; y < 128; ++y)
        for (int x = 169; x < 311; ++x) ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
}

// Pixel column of chart x in the zone view of the colour screen (72 to 303 for 0 to 26).
int zone_x(double x) {
    // Rounds to the nearest pixel: x = 4 gives 72 + 4 * 231 / 26 = 107.54, so column 108.
    return static_cast<int>(std::lround(72 + x * 231 / 26));
}
int zone_y(double y) {
    // Row 20 stands for y = 1.05 and row 179 for y = -0.05, which leaves a small margin beyond the
    // limits at 1 and 0. The second reading, at 0.9, falls on 41.68, so row 42.
    return static_cast<int>(std::lround(20 + (1.05 - y) * 159 / 1.1));
}

struct ZoneCase {
    std::string display, scheme;
};

RunResult zone_run(const std::string& display, const std::string& scheme) {
    Database db;
    auto chars = named_chars(1);
    // Limits 9 and 12 make six bands of 0.5. The readings 10.5, 11.7, 10.0 and 12.5 then lie at
    // 0.5, 0.9, 0.33 and 1.17, the last one beyond the upper limit.
    chars[0].StoredValues[2] = 9;
    chars[0].StoredValues[3] = 12;
    chars[0].StoredValues[4] = 2;
    chars[0].DigitsLeft = 2;
    chars[0].DecimalPlaces = 0;
    std::vector<tvx::SampleRecord> w;
    for (float v : {10.5f, 11.7f, 10.0f, 12.5f}) w.push_back(sample({{v}}));
    db.product(1, chars, 1, w);
    tvx::HandOffBlock b = db.block(1, 1, 1, display);
    b.ColourScheme = scheme;
    // Key 4 brings up the choice of characteristics and key 1 picks the first, so waits[1] is the
    // menu and waits[2] the zone view.
    return db.run(b, {"4", "1", "6"});
}

TEST(ZoneView, BandsLabelsAndPointsOnTheColourScreen) {
    const RunResult r = zone_run("C", "");
    ASSERT_EQ(r.waits.size(), 3u);
    EXPECT_EQ(r.waits[1].at(23, 3, 24), "<1>  C1            <2>  ");
    EXPECT_EQ(r.waits[1].at(24, 3, 17), "<5>  Multi Chart ");
    const Snapshot& s = r.waits[2];
    ASSERT_EQ(s.mode, pc::Mode::cga320);
    ASSERT_EQ(s.rows[0].size(), 40u);
    const char* labels[] = {"  9.0", "  9.5", " 10.0", " 10.5", " 11.0", " 11.5", " 12.0"};
    // The labels go up three text rows per band, from 9.0 on row 22 to 12.0 on row 4. They show
    // one decimal although the record has none.
    for (int f = 0; f <= 6; ++f) EXPECT_EQ(s.at(22 - 3 * f, 1, 5), labels[f]) << f;
    // The letters stand midway between two labels, on rows 5, 8 and so on to 20, in the last
    // column. The sequence is symmetrical, as the zones mirror each other around the centre line.
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(s.at(3 * f + 2, 40, 1), std::string(1, "ABCCBA"[f - 1]));
    EXPECT_EQ(s.at(1, 1, 15), "C1             ");
    EXPECT_EQ(s.at(2, 10, 27), "POINT OUTSIDE CONTROL LIMIT");
    EXPECT_EQ(s.at(24, 2, 20), "1.C1      2.N/A     ");
    EXPECT_EQ(s.at(25, 2, 32), "<5> Multi  <6> Exit    <P> Print");

    // Bands from the bottom: red, brown, green, green, brown, red (colours 2, 3, 1, 1, 3, 2),
    // looked at right of the points.
    const int band_colour[] = {2, 3, 1, 1, 3, 2};
    // Takes the middle of each band, for example y = 0.083 for the lowest, to stay off the
    // boundaries. Only four points are plotted, so x = 20 is clear of them.
    for (int a = 1; a <= 6; ++a)
        EXPECT_EQ(s.pixel(zone_x(20), zone_y((a - 0.5) / 6)), band_colour[a - 1]) << a;
    // The newest point, above the UCL, sits at y = 1.05, the top row, in red; the others in
    // black.
    const int x4 = zone_x(4), top = zone_y(1.05);
    EXPECT_EQ(top, 20);
    // A full marker would start one row above the chart. Just its middle and lower rows are
    // checked, which is why dy starts at 0 and not at -1.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = 0; dy <= 1; ++dy) EXPECT_EQ(s.pixel(x4 + dx, top + dy), 2);
    const int x2 = zone_x(2), y2 = zone_y(0.9);
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(s.pixel(x2 + dx, y2 + 1), 0);
    // Three pixels away is outside the 3 x 3 marker but still inside the top band, which reaches
    // from y = 0.83 to 1.
    EXPECT_EQ(s.pixel(x2 + 3, y2 + 3), 2);  // the top band around it
}

TEST(ZoneView, MonochromeSchemeAndTheMonochromeScreen) {
    const RunResult m = zone_run("C", "M");
    ASSERT_EQ(m.waits.size(), 3u);
    // The same point beyond the limit that is drawn in colour 2 without the scheme.
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(m.waits[2].pixel(zone_x(4) + dx, 20), 3);

    const RunResult h = zone_run("H", "");
    ASSERT_EQ(h.waits.size(), 3u);
    const Snapshot& s = h.waits[2];
    ASSERT_EQ(s.mode, pc::Mode::herc720);
    EXPECT_EQ(s.at(22, 1, 5), "  9.0");
    EXPECT_EQ(s.at(4, 1, 5), " 12.0");
    // The text rows match those of the colour screen, but the lines are 80 characters wide, so the
    // zone letters move to column 80.
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(s.at(3 * f + 2, 80, 1), std::string(1, "ABCCBA"[f - 1]));
    // There is room here for the full menu, which replaces the shortened one of the 40-column
    // screen.
    EXPECT_EQ(s.at(24, 3, 24), "<1>  C1            <2>  ");
    EXPECT_EQ(s.at(25, 3, 17), "<5>  Multi Chart ");
}

TEST(ZoneView, SlotsWithoutAChartShowTheNotice) {
    Database db;
    std::vector<tvx::SampleRecord> w;
    // C1 has data in one sample only; C2's readings never vary (limits without a spread).
    for (int k = 0; k < 5; ++k)
        w.push_back(sample({k == 0 ? std::vector<float>{3} : std::vector<float>{}, {7}}));
    db.product(1, named_chars(2), 1, w);
    // Key 3 picks a slot without a characteristic: ignored, the view stays.
    const RunResult r = db.run(db.block(1, 2, 1), {"4", "1", "2", "3", "5", "6"});
    // The waits are the panels, the menu, C1, C2, C2 again after the ignored key, and the panels
    // once more after key 5.
    ASSERT_EQ(r.waits.size(), 6u);
    for (std::size_t i : {2u, 3u, 4u}) {
        EXPECT_EQ(r.waits[i].mode, pc::Mode::cga320);
        EXPECT_EQ(r.waits[i].at(5, 18, 13), "  NO REPORT  ") << i;
        EXPECT_EQ(r.waits[i].at(12, 18, 12), "2 POINTS MIN") << i;
    }
    EXPECT_EQ(r.waits[2].at(1, 1, 3), "C1 ");
    EXPECT_EQ(r.waits[3].at(1, 1, 3), "C2 ");
    EXPECT_EQ(r.waits[4].at(1, 1, 3), "C2 ");
    EXPECT_EQ(r.waits[5].mode, pc::Mode::cga640);
    // C2 is charted here although the zone view refused it: constant readings leave no spread to
    // divide into zones, yet the panel can still be drawn. C1 fails in both views, having a single
    // point.
    EXPECT_EQ(panels(r.waits[5]), captions({"NO REPORT", "C2", "NO REPORT", "NO REPORT"}));
}

TEST(MultiChart, LowerCasePPrintsLikeUpperCase) {
    Database db;
    db.product(1, named_chars(1), 3, samples(3, 1));
    // The length is given because the key starts with a NUL, which would otherwise end the string
    // at once. It is the two-byte form in which a PC delivers a function key. Neither it nor x may
    // print or end the run.
    const RunResult r = db.run(db.block(1, 1, 3), {"p", "P", "x", std::string("\0;", 2), "6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.print_jobs, 2);
    // One wait per key: the printing and the ignored keys all come back to the key wait.
    EXPECT_EQ(r.waits.size(), 5u);
}

const std::string* item(const pc::HandOff& h, const char* name) {
    return h.find(name);
}

// Codes 400, 401 and 402 lead to a successor, and 400 picks it by database kind. Others, such as 0
// and 11, end the program with status 0; a null handed_code marks those cases. Code 401 is the one
// handed on changed, as 11.
TEST(HandOver, SuccessorByReturnCode) {
    struct Case {
        int return_code;
        const char* kind;
        const char* started;
        const char* handed_code;
    } cases[] = {
        {400, "MVG", "chained start MVG-MAN", "400"},
        {400, "CTL", "chained start CTL-MAN", "400"},
        {401, "CTL", "chained start KX-ENT", "11"},
        {402, "CTL", "chained start KX-OPER", "402"},
        {0, "CTL", "", nullptr},
        {11, "CTL", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.return_code);
        Database db;
        db.product(1, named_chars(6), 3, samples(40, 6));
        tvx::HandOffBlock b = db.block(1, 6, 3);
        b.ReturnCode = c.return_code;
        b.DatabaseKind = c.kind;
        // The comma and the trailing blanks of the next field show that values come through the
        // block's text form unaltered, and the unknown item that fields the program has no use for
        // are passed on.
        b.Reserved19 = "x,y";
        b.StudyLabel2 = "MACHINE   ";
        b.unknown.push_back({"KxState", "7"});
        const RunResult r = db.run(b, {"1", "6"});
        EXPECT_EQ(r.started, c.started);
        if (c.handed_code == nullptr) {
            EXPECT_EQ(r.status, 0);
            continue;
        }
        ASSERT_TRUE(r.handed.has_value());
        const pc::HandOff& h = *r.handed;
        EXPECT_EQ(*item(h, "ReturnCode"), c.handed_code);
        EXPECT_EQ(*item(h, "CharNumber"), "2");  // restored
        EXPECT_EQ(*item(h, "ChartMode"), "MULTI");
        EXPECT_EQ(*item(h, "Reserved19"), "x,y");
        EXPECT_EQ(*item(h, "StudyLabel2"), "MACHINE   ");
        // Checked for null before it is read, since the item exists in the hand-over only if
        // unknown items were kept.
        ASSERT_NE(item(h, "KxState"), nullptr);
        EXPECT_EQ(*item(h, "KxState"), "7");
        // The product is written under CTLDATA only, so the MVG run has nothing to chart and these
        // items are not tested for it. With 40 samples the window starts at 40 - 25 + 1 = 16, and
        // after key 1 the last charted characteristic is C6.
        if (std::string(c.kind) == "CTL") {
            EXPECT_EQ(*item(h, "FirstSample"), "16");
            EXPECT_EQ(*item(h, "CharName"), "C6             ");
        }
        // Tests for an entry before indexing, as the codes other than 402 hand over no file.
        const bool file_2 = !h.files.empty() && h.files[0][0] == 2 && h.files[0][2] == 100;
        EXPECT_EQ(file_2, c.return_code == 402);
        EXPECT_EQ(h.files.size(), c.return_code == 402 ? 1u : 0u);
    }
}

TEST(HandOver, FromTheZoneViewKeepsItsViewAndCount) {
    Database db;
    db.product(1, named_chars(2), 3, samples(30, 2));
    tvx::HandOffBlock b = db.block(1, 2, 3);
    b.ReturnCode = 400;
    // Exits straight from the zone view of C2 without going back to the panels, so the block must
    // name that view and that characteristic. Of 30 samples the newest 25 start at 6.
    const RunResult r = db.run(b, {"4", "2", "6"});
    ASSERT_TRUE(r.handed.has_value());
    EXPECT_EQ(*item(*r.handed, "ChartMode"), "ZOOM");
    EXPECT_EQ(*item(*r.handed, "PointCount"), "25");
    EXPECT_EQ(*item(*r.handed, "FirstSample"), "6");
    EXPECT_EQ(*item(*r.handed, "CharName"), "C2             ");
}

TEST(BadInput, BlocksAndStudiesThatCannotBeChartedShowNoReport) {
    struct Case {
        const char* what;
        // Cases that leave out item, study or other_layout get product 1, study 1 and the matching
        // layout, so a row names just what it breaks.
        int char_count, sample_size, item = 1, study = 1;
        bool other_layout = false;
    } cases[] = {
        {"no characteristics", 0, 3},
        {"eleven characteristics", 11, 3},
        {"negative count", -1, 3},
        {"sample size 0", 4, 0},
        {"sample size 7", 4, 7},
        {"sample size -32768", 4, -32768},
        {"product 0", 4, 3, 0},
        {"study 0", 4, 3, 1, 0},
        {"study -5", 4, 3, 1, -5},
        {"the study of two characteristics read as four", 4, 3, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        db.product(1, named_chars(4), 3, samples(11, 4));
        if (c.other_layout) {  // samples written in the layout of two characteristics
            Database two;
            two.product(1, named_chars(2), 3, samples(10, 2));
            // Replaces the study written above, while the four characteristic records stay, so the
            // block and the records agree and only the study does not fit them. The second
            // database has its own temporary folder and is gone before the run.
            db.study_bytes(1, 1, support::read_file(two.dir() + "/CTLDATA/A/CTL-1.1"));
        }
        tvx::HandOffBlock b = db.block(c.item, c.char_count, c.sample_size);
        b.StudyNumber = c.study;
        // Walks through the panels, the capability view, the zoom menu and a zone view, so bad
        // values have to be survived by all of them and not just by the opening screen.
        const RunResult r = db.run(b, {"3", "4", "1", "6"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.failure, 0);
        ASSERT_EQ(r.waits.size(), 4u);
        for (std::size_t i : {0u, 1u})
            for (int col : panel_cols) EXPECT_EQ(r.waits[i].at(5, col + 3, 13), "  NO REPORT  ");
        // Nothing is created for a product or study that cannot exist.
        for (const char* stray : {"CTL-0", "CTL-1.0", "CTL-1.-5"})
            EXPECT_FALSE(std::filesystem::exists(db.dir() + "/CTLDATA/A/" + stray)) << stray;
    }
}

// The charts only read: a product whose characteristic and study files are missing shows no
// report, and no file is created for it.
TEST(BadInput, ChartingAProductWithoutFilesCreatesNone) {
    Database db;
    db.product(1, named_chars(4), 3, samples(11, 4));
    const auto before = db.tree();
    const RunResult r = db.run(db.block(2, 4, 3), {"3", "4", "1", "6"});
    EXPECT_EQ(r.failure, 0);
    ASSERT_EQ(r.waits.size(), 4u);
    EXPECT_EQ(r.waits[0].at(5, panel_cols[0] + 3, 13), "  NO REPORT  ");
    auto after = db.tree();
    after.erase("printer");             // the print-screen key's folder
    after.erase("CTLDATA/TALVEX.LCK");  // the database's lock file, made by its first lock
    EXPECT_EQ(after, before);
}

// The window is read under the database's lock, shared: beside another reader the charts are
// drawn; while a change holds the lock past the wait, the program ends with error 70 before
// anything is charted.
TEST(MultiChart, TheWindowIsReadUnderTheDatabasesSharedLock) {
    for (const bool other_reads : {true, false}) {
        SCOPED_TRACE(other_reads ? "another reader" : "a change");
        Database db;
        db.lock_wait_s = 0.1;
        db.product(1, named_chars(4), 3, samples(10, 4));
        support::LockHolder other(db.dir() + "/CTLDATA/TALVEX.LCK", other_reads);
        ASSERT_TRUE(other.locked());
        const RunResult r = db.run(db.block(1, 4, 3), {"6"});
        if (other_reads) {
            EXPECT_EQ(r.failure, 0);
            ASSERT_EQ(r.waits.size(), 1u);
            EXPECT_EQ(panels(r.waits[0]), captions({"C1", "C2", "C3", "C4"}));
        } else {
            EXPECT_EQ(r.failure, 70);
            EXPECT_TRUE(r.waits.empty());
        }
    }
}

TEST(BadInput, ReadingsThatAreNotNumbersLeaveTheirSlotWithoutReport) {
    Database db;
    auto w = samples(10, 2);
    // A single reading, the second of the fifth sample, is enough to withhold the whole slot of
    // C1; C2 shares the sample and must still be charted.
    w[4].blocks[0].Measurement[1] = std::numeric_limits<float>::quiet_NaN();
    db.product(1, named_chars(2), 3, w);
    const RunResult r = db.run(db.block(1, 2, 3), {"3", "4", "1", "6"});
    ASSERT_EQ(r.waits.size(), 4u);
    EXPECT_EQ(panels(r.waits[0]), captions({"NO REPORT", "C2", "NO REPORT", "NO REPORT"}));
    EXPECT_EQ(r.waits[1].at(17, 22, 8), "CHAR: C2");
    EXPECT_EQ(r.waits[1].at(5, 6, 13), "  NO REPORT  ");
    // The zone view puts its notice at column 18, unlike the panels.
    EXPECT_EQ(r.waits[3].at(5, 18, 13), "  NO REPORT  ");
}

}  // namespace
