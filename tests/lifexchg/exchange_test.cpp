// LIFEXCHG run headless: selection screens, the transfer menu and file-name prompt, the DIF
// export (bytes of the file), the DIF and delimited imports (what reaches the study and the
// library), and source files that are damaged or hostile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "exchange_fixture.h"
#include "transfer_text.h"

namespace {

using exchange::Install;
using exchange::numbered_values;
using exchange::Part;
using exchange::Value;
using support::ascii_cells;
using support::row_text;

std::string golden(const std::string& name) {
    return "lifexchg/" + name + ".golden";
}
std::string keys_of(const std::string& name) {
    return support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/lifexchg/" + name + ".keys");
}

// Two parts; part 1 has a study of three values and an empty one.
struct Exchange : Install {
    // Study 2 of part 1 stands in the library with size 0 but gets no study file, which the export
    // test of a study without a file relies on. The three values of study 1 cover a plain value, a
    // fraction below 1 and a negative value with a blank state.
    Exchange() {
        library({{"PN-100-A", "TENSILE", {3, 0}}, {"PN-200", "FATIGUE", {0}}});
        study(1, 1, {{'C', 125.5f}, {'F', 0.5f}, {' ', -3.0f}});
    }
};

// The first number picks the part and the second the study. At the menu that follows, 1 imports a
// DIF file, 2 exports one and 3 imports a delimited file.
const std::string to_menu = "1<Enter>1<Enter>";

// ---- selection, menu, file-name prompt ----

TEST(ExchangeScreens, SelectionAndMenu) {
    Exchange install;
    auto result = install.run(keys_of("navigate"));
    // Status 0 goes with the hand-over to the menu. Runs below whose keys stop while a screen is
    // still up expect 3, and a fatal error expects 1.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.transcript.find("--- handover from=LIFEXCHG to=LIFEMENU fresh"),
              std::string::npos);
    support::expect_golden(golden("navigate"), result.transcript);
}

TEST(ExchangeScreens, OlderLayoutLibraryIsRefused) {
    Exchange install;
    // Writes over the library made by the constructor, this time with format letter W in place of
    // the default T, so the format letter is what the program has to refuse.
    install.library({{"PN-OLD", "WEAR", {2}}}, 'W');
    auto result = install.run(keys_of("older_layout"));
    EXPECT_EQ(result.status, 3) << result.err;
    support::expect_golden(golden("older_layout"), result.transcript);
}

TEST(ExchangeScreens, LongPartListsArePaged) {
    Install install;
    std::vector<Part> parts;
    // Part i gets one study of i values, so the size shown on the study screen tells which part
    // was really chosen.
    for (int i = 1; i <= 23; ++i) parts.push_back({"PART-" + std::to_string(i), "CHAR", {i}});
    install.library(parts);
    // A page holds 20 parts, so 23 parts make two pages. The second <PgDn> has no page to go to
    // and must leave parts 21 to 23 up, and the <PgUp> keys beyond the first page must do the same
    // there.
    auto result = install.run("<Dump><PgDn><PgDn><Dump><PgDn><PgUp><PgUp><PgUp><Dump>23<Enter>");
    auto screens = support::screens_of(result.transcript);
    // The keys hold three <Dump>s, but four screens are expected: the last one is the screen on
    // which the keys run out.
    ASSERT_EQ(screens.size(), 4u) << result.transcript;
    // The numbers are row, column and width. The expected text has to fill the whole width,
    // trailing blanks included.
    EXPECT_EQ(ascii_cells(screens[0], 6, 6, 15), " 1     PART-1  ");
    EXPECT_EQ(ascii_cells(screens[0], 15, 6, 15), "10     PART-10 ");
    EXPECT_EQ(ascii_cells(screens[0], 23, 14, 24), "<PgUp> <PgDn> More Parts");
    EXPECT_EQ(ascii_cells(screens[1], 6, 6, 15), "21     PART-21 ");
    EXPECT_EQ(ascii_cells(screens[1], 8, 6, 15), "23     PART-23 ");
    EXPECT_EQ(ascii_cells(screens[1], 9, 6, 15), std::string(15, ' '));  // nothing behind part 23
    EXPECT_EQ(ascii_cells(screens[2], 6, 6, 15), " 1     PART-1  ");
    // Part 23 is chosen while its page is not shown; its one study has 23 values.
    EXPECT_EQ(ascii_cells(screens[3], 6, 6, 25), " 1     01-01-2026      23");
}

TEST(ExchangeScreens, MissingConfigurationEndsWithTheFatalLine) {
    Exchange install;
    std::filesystem::remove(install.dir / "WBL.CNF");
    auto result = install.run("<Dump><Enter>");
    EXPECT_EQ(result.status, 1) << result.err;
    auto screens = support::screens_of(result.transcript);
    ASSERT_GE(screens.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a test that
    // row 25 begins with the message; what follows on the row is left open.
    EXPECT_EQ(row_text(screens[0], 25).rfind("SYSTEM ERROR #  53  AT LINE #  101 .", 0), 0u)
        << result.transcript;
}

TEST(ExchangeScreens, PartsBeyond99CanBeChosen) {
    Install install;
    std::vector<Part> parts;
    for (int i = 1; i <= 105; ++i) parts.push_back({"PART-" + std::to_string(i), "CHAR", {i}});
    install.library(parts);
    // Three digits must reach the prompt. If it took two, the keys would choose part 10 and the
    // study screen would show 10 values in place of 105.
    auto result = install.run("105<Enter>");
    EXPECT_EQ(ascii_cells(support::screen_of(result.transcript, -1), 6, 6, 25),
              " 1     01-01-2026     105");
}

TEST(ChooseTransferFile, MissingOrUncreatableNamesAreAskedAgainSilently) {
    // The names are bad in different ways: one does not exist, one is a directory, one lies in a
    // missing directory, and two end at a device, directly or through a link. An export that
    // opened the linked name would write to the device.
    struct Case {
        const char* name;
        std::string keys;
    } cases[] = {
        {"import DIF of a missing file", to_menu + "1<Enter>nofile.dif<Enter>"},
        {"import delimited of a directory", to_menu + "3<Enter>WDATA<Enter>"},
        {"export into a missing directory", to_menu + "2<Enter>nodir\\out.dif<Enter>"},
        {"export to a device", to_menu + "2<Enter>/dev/null<Enter>"},
        {"export through a link to a device", to_menu + "2<Enter>zero.dif<Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange install;
        // The link sits in the installation directory, outside the data directory, so it does not
        // take part in the comparison of database files.
        std::filesystem::create_symlink("/dev/zero", install.dir / "zero.dif");
        auto before = install.database_files();
        auto result = install.run(c.keys + "<Dump>");
        EXPECT_EQ(result.status, 3) << result.err;
        std::string screen = support::screen_of(result.transcript, -1);
        std::string bar;
        // An empty entry field is drawn as 35 full blocks. Finding them right behind the prompt
        // shows that the rejected name was cleared and that the program is asking again, not that
        // it went back to the menu.
        for (int i = 0; i < 35; ++i) bar += "\u2588";
        EXPECT_NE(row_text(screen, 13).find("FILE NAME: " + bar), std::string::npos) << screen;
        EXPECT_EQ(row_text(screen, 25).find_first_not_of(' '), std::string::npos)
            << screen;  // no message
        EXPECT_EQ(install.database_files(), before);
    }
}

TEST(ChooseTransferFile, TrailingBlanksOfTheNameAreDropped) {
    Exchange install;
    auto result = install.run(to_menu + "2<Enter>OUT.DIF   <Enter>");
    EXPECT_EQ(result.status, 3) << result.err;
    // Both names are checked, because a file with the blanks still in its name would otherwise go
    // unnoticed beside the right one.
    EXPECT_TRUE(std::filesystem::exists(install.dir / "OUT.DIF"));
    EXPECT_FALSE(std::filesystem::exists(install.dir / "OUT.DIF   "));
}

TEST(ChooseTransferFile, F2ReturnsToTheMenu) {
    Exchange install;
    auto result = install.run(keys_of("file_prompt"));
    EXPECT_EQ(result.status, 3) << result.err;
    support::expect_golden(golden("file_prompt"), result.transcript);
}

}  // namespace

namespace {

// ---- export ----

std::string dif_text(const std::vector<Value>& values) {
    // The expected text comes from the same dif_header and dif_element the unit tests cover, so it
    // checks the number and order of the elements. The literal bytes are pinned down in
    // ExactBytesAndReplacedFile.
    std::vector<std::string> lines = lifexchg::dif_header(static_cast<int>(values.size()));
    auto add = [&](int type, float number, const std::string& text) {
        for (const auto& line : lifexchg::dif_element(type, number, text)) lines.push_back(line);
    };
    // A value becomes three elements of two lines each: the BOT mark of type -1, the state as a
    // text of type 1, and the number of type 0 with V as its second line. A study of 240 values
    // therefore gives 720 elements before the closing EOD.
    for (const Value& v : values) {
        add(-1, 0, "BOT");
        add(1, 0, std::string(1, v.state));
        add(0, v.value, "V");
    }
    add(-1, 0, "EOD");
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

const std::string export_keys = to_menu + "2<Enter>out.dif<Enter>";

TEST(ExportDif, ExactBytesAndReplacedFile) {
    Exchange install;
    install.write("out.dif", std::string(5000, 'x'));  // an older, longer file of that name
    auto before = install.database_files();
    auto result = install.run(export_keys);
    EXPECT_EQ(result.status, 3) << result.err;
    // The whole file is compared, so a tail of the 5000 old bytes would show. TUPLES holds the
    // number of values, 3, and VECTORS the fields per value, 2. The state is written without
    // quotes, a blank state is a line of one blank, and 0.5 is printed as .5 with a blank in the
    // place of the sign.
    EXPECT_EQ(install.read("out.dif"),
              "TABLE\r\n0,1\r\n\"\"\r\nTUPLES\r\n0, 3 \r\n\"\"\r\nVECTORS\r\n0, 2 \r\n\"\"\r\n"
              "DATA\r\n0,0\r\n\"\"\r\n"
              "-1 , 0 \r\nBOT\r\n 1 , 0 \r\nC\r\n 0 , 125.5 \r\nV\r\n"
              "-1 , 0 \r\nBOT\r\n 1 , 0 \r\nF\r\n 0 , .5 \r\nV\r\n"
              "-1 , 0 \r\nBOT\r\n 1 , 0 \r\n \r\n 0 ,-3 \r\nV\r\n"
              "-1 , 0 \r\nEOD\r\n");
    EXPECT_EQ(install.database_files(), before);  // the database is only read
    // Back at the menu with nothing more to say.
    EXPECT_NE(row_text(support::screen_of(result.transcript, -1), 13).find("Enter Selection:"),
              std::string::npos);
}

TEST(ExportDif, EmptyAndFullStudies) {
    // These are the two ends of the range: no values, where EOD follows the header directly, and
    // 240, the most a study can hold.
    for (int n : {0, 240}) {
        SCOPED_TRACE(n);
        Exchange install;
        install.study(1, 1, numbered_values(n, 'C'));
        auto result = install.run(export_keys);
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(install.read("out.dif"), dif_text(numbered_values(n, 'C')));
    }
    // Study 2 has no file yet: it reads as no values.
    Exchange install;
    auto result = install.run("1<Enter>2<Enter>2<Enter>out.dif<Enter>");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(install.read("out.dif"), dif_text({}));
}

// ---- import from DIF ----

const std::string dif_import =
    to_menu + "1<Enter>in.dif<Enter><Enter>1<Enter>2<Enter><Dump><Enter>";

TEST(ImportDif, MappingGridAndMessages) {
    Exchange install;
    // Four fields: a text longer than ten characters, two numbers and a text.
    install.write(
        "in.dif",
        "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,4\r\n\"\"\r\nTUPLES\r\n0,1\r\n\"\"\r\n"
        "DATA\r\n0,0\r\n\"\"\r\n-1,0\r\nBOT\r\n1,0\r\n\"SUSPENDED-LONG\"\r\n0,17.5\r\nV\r\n"
        "0,-2\r\nV\r\n1,0\r\n\"C\"\r\n-1,0\r\nEOD\r\n");
    // The file differs from the program's own export on purpose: VECTORS comes before TUPLES,
    // texts are quoted, and there are four fields to choose from.
    auto result = install.run(keys_of("map_dif"));
    EXPECT_EQ(result.status, 3) << result.err;
    support::expect_golden(golden("map_dif"), result.transcript);
    // The state comes from field 4 and the result from field 2, so the mapping follows the chosen
    // numbers and not the order of the fields. The new value is appended, hence back().
    EXPECT_EQ(install.values(1, 1).back(), (Value{'C', 17.5f}));
}

// One import: the study holds existing values, the file offers tuples rows, and the first stored
// of them must arrive. An empty left_out means that the message about too much data must not
// appear.
struct ImportCase {
    const char* name;
    int existing;
    int tuples;             // rows in the file
    std::string announced;  // TUPLES as written
    int stored;
    std::string report, left_out;
};

TEST(ImportDif, CountsAndCapacity) {
    // What fits is 240 minus the existing values: with 200 there, 40 of 50 rows are stored and 10
    // are left out. In the last case the 40th value fills record 3 and the 41st opens record 4, so
    // one import has to write two records.
    const ImportCase cases[] = {
        {"into an empty study", 0, 5, "5", 5, "  5 RESULTS TRANSFERRED SUCCESSFULLY", ""},
        {"200 + 50", 200, 50, "50", 40, " 40 RESULTS TRANSFERRED SUCCESSFULLY",
         "Too much data to add.  Left out   10 Results."},
        {"300 tuples", 0, 300, "300", 240, "240 RESULTS TRANSFERRED SUCCESSFULLY",
         "Too much data to add.  Left out   60 Results."},
        {"full study", 240, 5, "5", 0, "Weibull Data File is full.  Cannot add more data.", ""},
        {"across a page: the 41st value starts record 4", 39, 2, "2", 2,
         "  2 RESULTS TRANSFERRED SUCCESSFULLY", ""},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange install;
        std::vector<Value> existing = numbered_values(c.existing, 'F');
        install.study(1, 1, existing);
        std::vector<Value> rows;
        // The values run from 1001 upwards and the states alternate between C and F, so a skipped,
        // repeated or swapped row breaks the comparison below.
        for (int i = 1; i <= c.tuples; ++i)
            rows.push_back({i % 2 ? 'C' : 'F', 1000.0f + static_cast<float>(i)});
        std::string text = dif_text(rows);
        // Turns the printed form, such as "0, 5 ", into "0,5", the way other programs write it.
        // The length is the digits plus four: three characters before them and the blank after.
        // With 2 tuples the VECTORS line reads the same, but TUPLES stands first, so the search
        // finds the right one.
        text.replace(text.find("0, " + std::to_string(c.tuples) + " "),
                     std::to_string(c.tuples).size() + 4, "0," + c.announced);
        install.write("in.dif", text);
        // Taken after study() and write(), so a difference can come only from the run itself.
        auto before = install.database_files();
        auto result = install.run(dif_import);
        EXPECT_EQ(result.status, 3) << result.err;
        std::string all = result.transcript;
        EXPECT_NE(all.find(c.report), std::string::npos) << all;
        if (!c.left_out.empty()) {
            EXPECT_NE(all.find(c.left_out), std::string::npos);
        } else {
            EXPECT_EQ(all.find("Too much data"), std::string::npos);
        }
        std::vector<Value> expected = existing;
        // Rows are taken from the front of the file: when room runs out, it is the last ones that
        // are left out.
        expected.insert(expected.end(), rows.begin(), rows.begin() + c.stored);
        EXPECT_EQ(install.values(1, 1), expected);
        // study() replaces the study file but not the library, which still says 3 from the
        // constructor. A successful import has to write the true count, 5 for five rows into an
        // empty study and not 3 + 5. The full study stores nothing, so the 3 must stay.
        EXPECT_EQ(install.library_size(1, 1),
                  c.existing == 240 ? 3 : static_cast<int>(expected.size()));
        if (c.stored == 0) {
            EXPECT_EQ(install.database_files(), before);
        }
    }
}

TEST(ImportDif, FaultsStoreNothing) {
    // The header announces three tuples, so the program goes on to row 3 in each case unless a
    // fault stops it earlier. Good rows stand before most of the faults to show that they are not
    // stored either.
    const std::string head =
        "TABLE\r\n0,1\r\n\"\"\r\nTUPLES\r\n0,3\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nDATA\r\n0,"
        "0\r\n\"\"\r\n";
    const std::string row_c = "-1,0\r\nBOT\r\n1,0\r\n\"C\"\r\n0,5\r\nV\r\n";
    struct Case {
        const char* name;
        // Most cases fail while the rows are transferred, after the fields were mapped, and use
        // the common keys. The file without a first BOT fails before there is a mapping grid, so
        // that case brings keys without the two field numbers.
        std::string file, report, keys = dif_import;
    } cases[] = {
        {"no BOT", head + "1,0\r\n\"C\"\r\n0,5\r\nV\r\n",
         "UNABLE TO READ FIRST RECORD.  TRANSFER FAILED.",
         to_menu + "1<Enter>in.dif<Enter><Dump><Enter>"},
        {"a later row without BOT", head + row_c + row_c + "1,0\r\n\"C\"\r\n0,5\r\nV\r\n",
         "UNABLE TO READ FIRST RECORD.  TRANSFER FAILED."},
        {"an empty cell where text belongs",
         head + row_c + row_c + "-1,0\r\nBOT\r\n0,0\r\nV\r\n0,5\r\nV\r\n",
         "FAIL/SUSPEND ID FIELD HAS WRONG TYPE, RESULT   3"},
        {"text where the result belongs",
         head + row_c + "-1,0\r\nBOT\r\n1,0\r\n\"C\"\r\n1,0\r\n\"x\"\r\n",
         "RESULT FIELD HAS WRONG TYPE, RESULT   2"},
        {"fewer tuples than announced", head + row_c + row_c,
         "UNABLE TO READ FIRST RECORD.  TRANSFER FAILED."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange install;
        install.write("in.dif", c.file);
        auto before = install.database_files();
        auto result = install.run(c.keys);
        EXPECT_EQ(result.status, 3) << result.err;
        // The number in the type messages is the row counted from 1: two good rows and a faulty
        // third give RESULT   3.
        EXPECT_NE(result.transcript.find(c.report), std::string::npos) << result.transcript;
        EXPECT_EQ(install.database_files(), before);
    }
}

TEST(ImportDif, ExportThenImportDoublesTheStudy) {
    Exchange install;
    std::vector<Value> original = install.values(1, 1);
    std::string library = install.read("WDATA/LIBRARY.W");
    // After the export the program is back at the menu with the same part and study, so the import
    // starts with its menu choice and does not repeat the selection.
    auto result = install.run(
        to_menu + "2<Enter>out.dif<Enter>1<Enter>out.dif<Enter><Enter>1<Enter>2<Enter><Enter>");
    // Only the size of study 1 of part 1 changes in the library: integer 6 and a blank.
    library.replace(150 + 38, 3, std::string("\x06\x00 ", 3));
    // The whole library is compared, so a change to part 2, to study 2 or to any other field would
    // fail here as well as a wrong size.
    EXPECT_EQ(install.read("WDATA/LIBRARY.W"), library);
    EXPECT_EQ(result.status, 3) << result.err;
    std::vector<Value> doubled = original;
    doubled.insert(doubled.end(), original.begin(), original.end());
    // The export writes the blank state as a line of one blank, which the reader returns as an
    // empty text; the import has to turn that into a blank state again.
    EXPECT_EQ(install.values(1, 1), doubled);  // the blank state comes back as a blank
    EXPECT_EQ(install.library_size(1, 1), 6);
    EXPECT_EQ(install.library_size(1, 2), 0);
    // Record 1 and the header fields of record 2 are kept.
    std::string file = install.read("WDATA/W-1-1");
    // Records of the study file are 240 bytes long. Record 1 was filled with R, so one byte
    // changed there is enough to fail.
    EXPECT_EQ(file.substr(0, 240), std::string(240, 'R'));
    EXPECT_EQ(file.substr(240, 20), "OPERATOR-1MACHINE-7 ");
    // The size is stored as in the library: a two-byte integer, low byte first, and a blank. The
    // explicit length 3 is needed because the zero byte would otherwise end the string after its
    // first character.
    EXPECT_EQ(file.substr(240 + 38, 3), std::string("\x06\x00 ", 3));
    EXPECT_EQ(file.substr(240 + 200, 24), "TAIL BYTES OF RECORD TWO");
}

// ---- import from an ASCII delimited file ----

const std::string delimited_import =
    to_menu + "3<Enter>in.txt<Enter><Enter>1<Enter>2<Enter><Dump><Enter>";

TEST(ImportDelimited, Lines) {
    // An empty added marks a file that must be refused as a whole, even where good lines come
    // before the bad one. Otherwise added holds what is appended behind the existing values, such
    // as two of five lines when 238 are there already.
    struct Case {
        const char* name;
        int existing;
        std::string file;
        std::vector<Value> added;
        std::string report, left_out;
    } cases[] = {
        {"quoted state and value",
         0,
         "\"C\",125.5\r\n",
         {{'C', 125.5f}},
         "  1 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"comma inside quotes, last line without line end",
         0,
         "\"A,B\",7\r\n\"X\",1e-07",
         {{'A', 7.0f}, {'X', 1e-07f}},
         "  2 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"238 + 5 lines",
         238,
         "\"C\",1\r\n\"C\",2\r\n\"C\",3\r\n\"C\",4\r\n\"C\",5\r\n",
         {{'C', 1.0f}, {'C', 2.0f}},
         "  2 RESULTS TRANSFERRED SUCCESSFULLY",
         "Left out    3 Results."},
        {"238 + 3 lines",
         238,
         "\"C\",1\r\n\"C\",2\r\n\"C\",3\r\n",
         {{'C', 1.0f}, {'C', 2.0f}},
         "  2 RESULTS TRANSFERRED SUCCESSFULLY",
         "Left out    1 Results."},
        {"a longer line",
         0,
         "\"C\",1\r\n\"F\",2,99,\"extra\",,\r\n",
         {{'C', 1.0f}, {'F', 2.0f}},
         "  2 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"empty lines skipped",
         0,
         "\r\n\"C\",1\r\n\r\n\r\n\"F\",2\r\n\r\n",
         {{'C', 1.0f}, {'F', 2.0f}},
         "  2 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"LF and CR line ends",
         0,
         "\"C\",1\n\"F\",2\r\"G\",3\n",
         {{'C', 1.0f}, {'F', 2.0f}, {'G', 3.0f}},
         "  3 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"empty state text",
         0,
         "\"\",4\r\n",
         {{' ', 4.0f}},
         "  1 RESULTS TRANSFERRED SUCCESSFULLY",
         ""},
        {"unquoted identifier on line 2",
         0,
         "\"C\",1\r\nF,2\r\n",
         {},
         "FAIL/SUSPEND ID FIELD HAS WRONG TYPE, RESULT   2",
         ""},
        {"quoted result on line 3",
         0,
         "\"C\",1\r\n\"C\",2\r\n\"C\",\"3\"\r\n",
         {},
         "RESULT FIELD HAS WRONG TYPE, RESULT   3",
         ""},
        {"line without the result field",
         0,
         "\"C\",1\r\n\"F\"\r\n",
         {},
         "RESULT FIELD HAS WRONG TYPE, RESULT   2",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exchange install;
        std::vector<Value> existing = numbered_values(c.existing);
        install.study(1, 1, existing);
        install.write("in.txt", c.file);
        auto before = install.database_files();
        auto result = install.run(delimited_import);
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_NE(result.transcript.find(c.report), std::string::npos) << result.transcript;
        // Searches for the bare words, so a message with any count at all would be caught.
        if (c.left_out.empty()) {
            EXPECT_EQ(result.transcript.find("Left out"), std::string::npos);
        } else {
            EXPECT_NE(result.transcript.find(c.left_out), std::string::npos);
        }
        // A refused file leaves the data directory byte for byte as it was. The checks after this
        // block do not apply then, since the library keeps its 3 while the study file was replaced
        // with an empty one.
        if (c.added.empty()) {
            EXPECT_EQ(install.database_files(), before);
            continue;
        }
        std::vector<Value> expected = existing;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(install.values(1, 1), expected);
        EXPECT_EQ(install.library_size(1, 1), static_cast<int>(expected.size()));
    }
}

TEST(ImportDelimited, DatabaseExportWithEveryTextQuoted) {
    Exchange install;
    // Emptied first, so that the two imported values are the whole study.
    install.study(1, 1, {});
    install.write("in.txt",
                  "\"PN-100-A\",\"01/02/26\",\"C\",125.5,\"SHIFT 1\"\r\n"
                  "\"PN-100-A\",\"01/02/26\",\"F\",   98.25,\"SHIFT, 2\"\r\n");
    // Fields 3 and 4 are chosen from five. The comma inside "SHIFT, 2" must not count as a
    // separator, and the blanks before 98.25 must not spoil the number.
    auto result =
        install.run(to_menu + "3<Enter>in.txt<Enter><Enter>3<Enter>4<Enter><Dump><Enter>");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(install.values(1, 1), (std::vector<Value>{{'C', 125.5f}, {'F', 98.25f}}));
}

TEST(ImportDelimited, FullStudyIsNotRead) {
    Exchange install;
    install.study(1, 1, numbered_values(240));
    install.write("in.txt", "\"C\",1\r\n");
    auto before = install.database_files();
    // The keys name no fields: with 240 values present the message has to come straight after the
    // file name, before a mapping grid.
    auto result = install.run(to_menu + "3<Enter>in.txt<Enter><Dump><Enter>");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.transcript.find("Weibull Data File is full.  Cannot add more data."),
              std::string::npos);
    EXPECT_EQ(install.database_files(), before);
}

// ---- hostile source files ----

TEST(BadInput, NothingIsWrittenAndTheProgramCarriesOn) {
    std::string garbage;
    // The factor 7919 is odd, so 256 steps in a row pass through all 256 byte values, control
    // characters, quotes and line ends included. The bytes are the same in each run, which keeps a
    // failure repeatable.
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    const std::string dif_head = "TABLE\r\n0,1\r\n\"\"\r\n";
    const std::string data = "DATA\r\n0,0\r\n\"\"\r\n";
    // One sound row. With 999999 tuples announced the first row reads well and the second is
    // missing, so the count in the header cannot be relied on for what the file holds.
    const std::string row = "-1,0\r\nBOT\r\n1,0\r\n\"C\"\r\n0,5\r\nV\r\n";
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"binary garbage", garbage},
        {"NUL bytes", std::string(3000, '\0')},
        {"TUPLES 999999",
         dif_head + "TUPLES\r\n0,999999\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\n" + data + row},
        {"negative VECTORS", dif_head + "VECTORS\r\n0,-5\r\n\"\"\r\n" + data + row},
        {"huge VECTORS",
         dif_head + "VECTORS\r\n0,1E+30\r\n\"\"\r\nTUPLES\r\n0,1\r\n\"\"\r\n" + data + row},
        {"unterminated quote",
         dif_head + "VECTORS\r\n0,2\r\n\"\"\r\n" + data + "-1,0\r\nBOT\r\n1,0\r\n\"C"},
        {"line of 100 000 characters",
         "\"" + std::string(100000, 'C') + "\"," + std::string(100000, '9')},
        {"quote never closed", "\"C,1\r\n\"F,2\r\n"},
    };
    // The same keys for both imports: through the grid when there is one, then out.
    const std::string after = "<Dump><Enter>1<Enter>2<Enter><Dump><Enter><F2><F2>";
    for (const Case& c : cases) {
        // Each file goes through both readers, so the DIF texts also arrive as delimited lines and
        // the delimited ones as DIF.
        for (const char* choice : {"1", "3"}) {
            SCOPED_TRACE(std::string(c.name) + " choice " + choice);
            Exchange install;
            install.write("bad", c.file);
            auto before = install.database_files();
            auto result = install.run(to_menu + choice + "<Enter>bad<Enter>" + after);
            // How far the keys reach depends on where a file is refused: the run either leaves
            // through the menu with 0 or stops at a screen with 3. A fatal error, status 1, or a
            // crash is not accepted.
            EXPECT_TRUE(result.status == 0 || result.status == 3) << result.status << result.err;
            EXPECT_EQ(install.database_files(), before);
            // Some files fail while they are opened or transferred and others only when a field
            // number is entered in the grid, so one of several messages will do. Silence will not.
            bool told = result.transcript.find("TRANSFER FAILED") != std::string::npos ||
                        result.transcript.find("WRONG TYPE") != std::string::npos ||
                        result.transcript.find("ITEM MUST BE") != std::string::npos ||
                        result.transcript.find("ITEM OUT OF RANGE") != std::string::npos;
            EXPECT_TRUE(told) << result.transcript;
        }
    }
}

}  // namespace

namespace {

// ---- a real spreadsheet program on the other side ----

bool have_ssconvert() {
    return std::system("command -v ssconvert >/dev/null 2>&1") == 0;
}

int ssconvert(const Install& install, const std::string& from, const std::string& to) {
    // Runs inside the installation so that plain file names suffice; ssconvert takes the output
    // format from the file extension. Its messages go to ssconvert.log, which the tests print when
    // the conversion fails.
    std::string command = "cd '" + install.dir.string() + "' && ssconvert '" + from + "' '" + to +
                          "' >ssconvert.log 2>&1";
    return std::system(command.c_str());
}

TEST(SpreadsheetPeer, ReadsTheExportedDif) {
    if (!have_ssconvert()) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
    Exchange install;
    install.study(1, 1,
                  {{'C', 125.5f}, {'F', 0.5f}, {'F', 1.25e-05f}, {'C', 12345678.0f}, {'F', -3.0f}});
    auto result = install.run(export_keys);
    ASSERT_EQ(result.status, 3) << result.err;
    ASSERT_EQ(ssconvert(install, "out.dif", "out.csv"), 0) << install.read("ssconvert.log");
    // The spreadsheet's own number forms differ (1.25E-05); the values must not.
    std::vector<Value> read_back;
    std::istringstream csv(install.read("out.csv"));
    for (std::string line; std::getline(csv, line);) {
        // The state is the first character of the line and the number starts behind the first
        // comma. Comparing parsed floats makes the spelling of the number irrelevant.
        auto comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        read_back.push_back({line[0], std::stof(line.substr(comma + 1))});
    }
    // Values keep the seven significant digits of the printed form.
    EXPECT_EQ(read_back,
              (std::vector<Value>{
                  {'C', 125.5f}, {'F', 0.5f}, {'F', 1.25e-05f}, {'C', 12345680.0f}, {'F', -3.0f}}));
}

TEST(SpreadsheetPeer, ItsDifImports) {
    if (!have_ssconvert()) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
    Exchange install;
    install.write("in.csv", "C,125.5\nF,1e-07\nS,98.25\nF,-4\n");
    ASSERT_EQ(ssconvert(install, "in.csv", "in.dif"), 0) << install.read("ssconvert.log");
    auto result = install.run(dif_import);
    ASSERT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.transcript.find("  4 RESULTS TRANSFERRED SUCCESSFULLY"), std::string::npos);
    std::vector<Value> values = install.values(1, 1);
    // Three values from the fixture and four imported ones. This must hold before the next line
    // steps over the first three.
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(std::vector<Value>(values.begin() + 3, values.end()),
              (std::vector<Value>{{'C', 125.5f}, {'F', 1e-07f}, {'S', 98.25f}, {'F', -4.0f}}));
}

}  // namespace

namespace {

// ---- failures while the study is written ----

const std::string five_rows = "\"C\",1\r\n\"C\",2\r\n\"C\",3\r\n\"C\",4\r\n\"C\",5\r\n";

// Writes of an import of five values behind three: the journal's seven lines, then the page,
// record 2 and the library record. A failure at any of them leaves the study and the library
// as they were.
TEST(WriteFailure, AFatalFailureHalfWayLeavesStudyAndLibraryAsTheyWere) {
    // The write to fail is counted from 1 over the whole run: 1 to 7 are the journal, 8 the page,
    // 9 record 2 and 10 the library. At 10 the page and record 2 have already been written, so
    // reading the old three values shows that those writes were undone.
    struct Case {
        int failing_write;
        int values_after, library_after;
    } cases[] = {
        {1, 3, 3},   // the journal
        {8, 3, 3},   // the page
        {9, 3, 3},   // record 2
        {10, 3, 3},  // the library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing_write);
        Exchange install;
        install.write("in.txt", five_rows);
        // The setting makes the write with the given count fail with error 61, which ends the
        // program. Error 71 in the tests below stops at a prompt and leaves the choice to the
        // user.
        auto result = install.run(
            delimited_import, {{"TALVEX_FAULTS", "write=61@" + std::to_string(c.failing_write)}});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.transcript.find("SYSTEM ERROR #  61  AT LINE #  6"), std::string::npos)
            << result.transcript;
        std::vector<Value> values = install.values(1, 1);
        EXPECT_EQ(values.size(), static_cast<std::size_t>(c.values_after));
        EXPECT_EQ(std::vector<Value>(values.begin(), values.begin() + 3),
                  (std::vector<Value>{{'C', 125.5f}, {'F', 0.5f}, {' ', -3.0f}}));
        EXPECT_EQ(install.library_size(1, 1), c.library_after);
    }
}

TEST(WriteFailure, DeviceFailureRepeatsTheWriteAfterF10) {
    Exchange install;
    install.write("in.txt", five_rows);
    // The x is pressed while the disk message is up and must have no effect; only <F10> goes on.
    // The first <Dump> catches the message and the second the report.
    auto result = install.run(
        to_menu + "3<Enter>in.txt<Enter><Enter>1<Enter>2<Enter><Dump>x<F10><Dump><Enter>",
        {{"TALVEX_FAULTS", "write=71@2"}});
    EXPECT_EQ(result.status, 3) << result.err;
    auto screens = support::screens_of(result.transcript);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(
        row_text(screens[0], 25)
            .rfind("DISK NOT READY, CORRECT AND PRESS < F10 > to Continue,  <Esc> to Exit", 0),
        0u);
    EXPECT_EQ(ascii_cells(screens[1], 12, 10, 36), "  5 RESULTS TRANSFERRED SUCCESSFULLY");
    // Three values and five new ones make 8. A repeat that appended the rows afresh, or lost one,
    // would give another count.
    EXPECT_EQ(install.values(1, 1).size(), 8u);
    EXPECT_EQ(install.library_size(1, 1), 8);
}

TEST(WriteFailure, EscOnADeviceFailureStartsTheMenuAndStoresNothing) {
    Exchange install;
    install.write("in.txt", five_rows);
    // The menu shows what it was handed of the host report: the failure's reason is carried
    // to the program started next, for the line written when the suite returns to the shell.
    install.write("menu/LIFEMENU", "#!/bin/sh\necho \"carried: $TALVEX_FAILURE\" >&2\n");
    auto before = install.database_files();
    // The common keys are cut before the first <Dump>, where the failing write raises the message,
    // and <Esc> is pressed there in place of the keys for the report.
    auto result = install.run(delimited_import.substr(0, delimited_import.find("<Dump>")) + "<Esc>",
                              {{"TALVEX_FAULTS", "write=71@1"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.transcript.find("--- handover from=LIFEXCHG to=LIFEMENU fresh"),
              std::string::npos);
    EXPECT_NE(result.err.find("carried: LIFEXCHG: error 71: injected failure"), std::string::npos)
        << result.err;
    EXPECT_EQ(install.values(1, 1).size(), 3u);
    EXPECT_EQ(install.database_files(), before);
}

}  // namespace

namespace {

TEST(MapFields, RowsWiderThanTheTableUseTheFirstHundredFields) {
    Exchange install;
    install.study(1, 1, {});
    std::string line = "\"C\",42.5";
    // From field 3 on each field holds its own number, so the screen shows which field it
    // displays. The line has 130 fields, 30 more than the table takes.
    for (int f = 3; f <= 130; ++f) line += "," + std::to_string(f);
    install.write("in.txt", line + "\r\n" + line + "\r\n");
    // Field 0 is refused and asked again, and the screen is caught at that point. The valid
    // numbers 1 and 2 then finish the mapping.
    auto result = install.run(
        to_menu + "3<Enter>in.txt<Enter><Enter>0<Enter><Dump>1<Enter>2<Enter><Dump><Enter>");
    EXPECT_EQ(result.status, 3) << result.err;
    auto screens = support::screens_of(result.transcript);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(ascii_cells(screens[0], 24, 10, 45), "ONLY THE FIRST 100 FIELDS ARE SHOWN AND USED.");
    EXPECT_EQ(ascii_cells(screens[0], 23, 61, 18), " ITEM OUT OF RANGE");
    EXPECT_EQ(ascii_cells(screens[0], 20, 64, 7), "N99?99 ");  // field 99 in the last group
    // The second line must start at its own first field: the 30 fields beyond the table have to be
    // read past, not taken for the next row.
    EXPECT_EQ(install.values(1, 1), (std::vector<Value>{{'C', 42.5f}, {'C', 42.5f}}));
}

}  // namespace
