// The printer: job numbering, raw bytes, PNG copies of the screen, commands and failures.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/error.h"
#include "pc/faults.h"
#include "pc/fonts.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Runs the printer on temporary folders and shell commands and checks the results from outside:
// file names, exact bytes, failure numbers and decoded images. Decoded holds a PNG as RGB colours,
// Indexed as raw palette indices, so that colours and pixel values can be checked apart. Expected
// pixels come from the Screen, the font or the unscaled image, with a job's pixels divided back by
// monitor_scale. A Printer keeps its job number between calls: print_screen starts a new job, and
// send adds to the current job or starts one if there is none, so call order decides the file
// names.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Rows follow each other without padding, three bytes a pixel: in an image 720 wide, pixel (1,
    // 2) starts at byte (2 * 720 + 1) * 3 = 4323. Nothing checks the range, so x and y must lie
    // inside the image.
    pc::Rgb at(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * width + x) * 3);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Reads the header first and the pixels second, through libpng's simplified interface. Bad data is
// recorded as a test failure; if even the header is unreadable, the result is a 0 x 0 image, which
// the callers' size checks then reject.
Decoded decode(const std::string& png) {
    png_image image{};
    // libpng refuses the structure if the version is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return out;
    }
    // Must come after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes width * height * 3 from it.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows packed without gaps, as at() expects.
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
        ADD_FAILURE() << "PNG does not decode: " << image.message;
    return out;
}

bool same(pc::Rgb a, pc::Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Every pixel of the decoded image is the screen's colour of its framebuffer value, each pixel
// repeated as a block of `scale` pixels.
void expect_image_is_framebuffer(const pc::Screen& s, const std::string& png,
                                 pc::PixelScale scale = {1, 1}) {
    const Decoded image = decode(png);
    // The sizes are settled before the loop because at() and point() are then called for every
    // position. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.width, s.info().width_px * scale.x);
    ASSERT_EQ(image.height, s.info().height_px * scale.y);
    int wrong = 0;
    // Integer division leads each pixel back to its source: at scale 2 x 5, image pixel (7, 14)
    // belongs to framebuffer pixel (3, 2). Wrong pixels are counted, so that a bad image gives one
    // failure and not one for each pixel.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            wrong +=
                !same(image.at(x, y),
                      s.pixel_rgb(static_cast<std::uint8_t>(s.point(x / scale.x, y / scale.y))));
    EXPECT_EQ(wrong, 0);
}

// The chunks of a PNG by type, each with its data.
std::vector<std::pair<std::string, std::string>> chunks_of(const std::string& png) {
    std::vector<std::pair<std::string, std::string>> chunks;
    std::size_t at = 8;  // after the signature
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so even an empty one
    // takes 12 bytes. The CRC is stepped over, not checked.
    while (at + 12 <= png.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length =
                (length << 8) | static_cast<unsigned char>(png[at + static_cast<std::size_t>(i)]);
        // A length that runs past the end stops the walk; the chunks gathered so far are returned.
        if (at + 12 + length > png.size()) break;
        chunks.emplace_back(png.substr(at + 4, 4), png.substr(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

// Reads a big-endian number, as PNG stores them: bytes 00 00 0B 13 give 0x0B13 = 2835. The cast to
// unsigned char is needed where char is signed, or a byte of 0x80 and above would be widened with
// ones and overwrite the higher bytes. The caller must make sure that four bytes are there.
std::uint32_t be32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Directory iteration has no fixed order, hence the sort. Comparing the full list also catches
// files that should not have been written.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// googletest builds a new fixture for each test, so every test starts with its own temporary
// folder, no injected faults and a fresh screen.
class PrinterTest : public ::testing::Test {
  protected:
    std::string dir = support::make_temp_dir();
    pc::Faults faults;
    pc::Screen screen;
    // An empty file is enough where only the name matters for the numbering.
    void touch(const std::string& name) { support::write_file(dir + "/" + name, ""); }
};

TEST_F(PrinterTest, JobsCountUpFromTheHighestJobInTheDirectory) {
    struct Case {
        std::vector<std::string> present;
        std::string first_job;
    };
    // Images and byte files both count: 3 and 7 give 8. Four digits are a minimum width, so 12345
    // is followed by 12346, and names without a number or an extension do no harm.
    for (const Case& c : {Case{{}, "job-0001.png"},
                          Case{{"job-0003.png", "job-0007.prn", "notes.txt"}, "job-0008.png"},
                          Case{{"job-0001.png", "job-0002.prn", "job-0003.png", "job-0004.png",
                                "job-0005.prn", "job-0005.png"},
                               "job-0006.png"},
                          Case{{"job-12345.png", "job-x.png", "job-0009"}, "job-12346.png"}}) {
        // A folder for each case, since files left by the case before would raise the number.
        const std::string d = support::make_temp_dir();
        for (const auto& name : c.present) support::write_file(d + "/" + name, "");
        pc::Printer printer(d, faults);
        printer.print_screen(screen);
        EXPECT_TRUE(fs::exists(d + "/" + c.first_job)) << c.first_job;
    }
}

// The highest job is found once; later jobs count on and skip, never write over, a job file
// that another program wrote meanwhile (an image, or a byte file of a job without one).
TEST_F(PrinterTest, JobsCountOnAndSkipFilesThatAppearMeanwhile) {
    touch("job-0004.png");
    pc::Printer printer(dir, faults);
    printer.print_screen(screen);
    support::write_file(dir + "/job-0006.png", "another program's job");
    support::write_file(dir + "/job-0007.prn", "another program's bytes");
    // The printer has its own count by now, so losing the file it started from changes nothing.
    // The next job passes over 6, taken by an image, and 7, taken by a byte file, and becomes 8.
    fs::remove(dir + "/job-0004.png");
    printer.print_screen(screen);
    printer.send("x");
    EXPECT_EQ(printer.current_job(), 8);
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"job-0005.png", "job-0006.png", "job-0007.prn",
                                        "job-0008.png", "job-0008.prn"}));
    EXPECT_EQ(support::read_file(dir + "/job-0006.png"), "another program's job");
    EXPECT_EQ(support::read_file(dir + "/job-0007.prn"), "another program's bytes");
    EXPECT_EQ(support::read_file(dir + "/job-0008.prn"), "x");
}

// From job 1 up the highest job is found by lookups: exactly in a folder without gaps; with a
// gap the new jobs may fill it, but a job there is never written over.
TEST_F(PrinterTest, JobsInAFolderThatStartsAtJobOne) {
    for (int job = 1; job <= 1500; ++job)
        touch(pc::NumberedFiles(dir, "job-", {}).name(job, "png"));
    pc::Printer printer(dir, faults);
    printer.print_screen(screen);
    EXPECT_EQ(printer.current_job(), 1501);

    // Each file holds its own name, so a job written over it would show. The first print fills the
    // gap at 4, and the second finds 5 taken and moves on to 6.
    const std::string gap = support::make_temp_dir();
    for (const char* name : {"job-0001.png", "job-0002.prn", "job-0003.png", "job-0005.png"})
        support::write_file(gap + "/" + name, name);
    pc::Printer after_gap(gap, faults);
    after_gap.print_screen(screen);
    after_gap.print_screen(screen);
    EXPECT_EQ(after_gap.current_job(), 6);
    EXPECT_EQ(support::read_file(gap + "/job-0005.png"), "job-0005.png");
    fs::remove_all(gap);
}

TEST_F(PrinterTest, AMissingDirectoryIsMade) {
    // Neither a nor b exists yet, so both levels have to be made; the second print then meets a
    // folder that is already there.
    pc::Printer printer(dir + "/a/b", faults);
    printer.print_screen(screen);
    printer.print_screen(screen);
    EXPECT_EQ(names_in(dir + "/a/b"), (std::vector<std::string>{"job-0001.png", "job-0002.png"}));
}

TEST_F(PrinterTest, RawBytesGoToTheCurrentJobByteForByte) {
    touch("job-0002.png");
    pc::Printer printer(dir, faults);
    printer.send("before\r\n");  // no print-screen yet: a job of its own
    // Job 3 has only a byte file, but its number is used up, so this screen becomes job 4 and the
    // two sends below go with it.
    printer.print_screen(screen);
    // The explicit lengths keep the zero byte of the second string, which would end a plain C
    // string. The two sends are appended to one file of 3 + 3 = 6 bytes.
    printer.send(std::string("\x12\r\n", 3));
    printer.send(std::string("\x0c\x00\xff", 3));
    EXPECT_EQ(printer.current_job(), 4);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"job-0002.png", "job-0003.prn",
                                                       "job-0004.png", "job-0004.prn"}));
    EXPECT_EQ(support::read_file(dir + "/job-0003.prn"), "before\r\n");
    EXPECT_EQ(support::read_file(dir + "/job-0004.prn"), std::string("\x12\r\n\x0c\x00\xff", 6));
}

// A print job in the screen's colours holds each pixel as a block (2 x 5, 4 x 5, 2 x 3); the
// transcript image holds the framebuffer one to one.
TEST_F(PrinterTest, GraphicsCopiesAreTheFramebufferInTheModesColours) {
    for (pc::Mode mode : {pc::Mode::cga640, pc::Mode::cga320, pc::Mode::herc720}) {
        SCOPED_TRACE(pc::mode_name(mode));
        pc::Screen s;
        s.set_mode(mode);
        s.set_background(1);
        s.box(10, 10, 60, 40, 2, pc::BoxFill::filled);
        s.line(0, 0, 300, 199, 3, pc::LineStyle::of(0xF0F0));
        s.circle(100, 100, 30, 1, 0.5);
        s.pset(s.info().width_px - 1, 0, 1);  // the last pixel of a row
        const std::string d = support::make_temp_dir();
        // The screen's colours must be asked for: a printer made without this argument uses the
        // paper colours, and value 0 would then not match pixel_rgb.
        pc::Printer printer(d, faults, pc::PngColours::screen);
        printer.print_screen(s);
        expect_image_is_framebuffer(s, support::read_file(d + "/job-0001.png"),
                                    pc::monitor_scale(s));
        expect_image_is_framebuffer(s, pc::screen_png(s));
    }
}

// A palette PNG as its pixels' palette indices, one a byte, and its palette.
struct Indexed {
    int width = 0, height = 0;
    std::vector<std::uint8_t> index;
    std::vector<pc::Rgb> palette;
    // One byte a pixel, rows without padding; like Decoded::at it does not check the range.
    std::uint8_t at(int x, int y) const { return index[static_cast<std::size_t>(y * width + x)]; }
};

// Uses libpng's lower-level interface to get at the indices, which a conversion to RGB would lose:
// in the paper palette of a text screen, values 7 and 15 are both black. Returns an empty image
// after recording a failure if the data cannot be read.
Indexed decode_indexed(const std::string& png) {
    struct Source {
        const std::string& bytes;
        std::size_t at;
    } source{png, 0};
    Indexed out;
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    // libpng reports an error by jumping back to this point, so it has to be set before the first
    // read call. The reader must be destroyed here, as the normal path to the end is never
    // reached.
    if (setjmp(png_jmpbuf(reader)) != 0) {
        png_destroy_read_struct(&reader, &info, nullptr);
        ADD_FAILURE() << "the PNG does not decode";
        return Indexed{};
    }
    // libpng expects exactly the requested number of bytes, so the callback either delivers them
    // all and moves its position on, or raises an error. The lambda captures nothing because
    // libpng takes a plain function pointer; its state comes through the io pointer.
    png_set_read_fn(reader, &source, [](png_structp p, png_bytep data, png_size_t size) {
        auto* src = static_cast<Source*>(png_get_io_ptr(p));
        if (src->at + size > src->bytes.size()) png_error(p, "short");
        std::memcpy(data, src->bytes.data() + src->at, size);
        src->at += size;
    });
    png_read_info(reader, info);
    EXPECT_EQ(png_get_color_type(reader, info), PNG_COLOR_TYPE_PALETTE);
    // Unpacks 1-, 2- and 4-bit pixels without changing their values. It must come before
    // png_read_update_info, which makes it take effect; only then does a row fill exactly width
    // bytes of the index buffer.
    png_set_packing(reader);  // one index a byte
    png_read_update_info(reader, info);
    out.width = static_cast<int>(png_get_image_width(reader, info));
    out.height = static_cast<int>(png_get_image_height(reader, info));
    out.index.resize(static_cast<std::size_t>(out.width * out.height));
    for (int y = 0; y < out.height; ++y)
        png_read_row(reader, out.index.data() + static_cast<std::size_t>(y * out.width), nullptr);
    // The palette pointer leads into libpng's own storage, so the colours are copied out before
    // the reader is destroyed.
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(reader, info, &palette, &colours);
    for (int i = 0; i < colours; ++i)
        out.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    png_destroy_read_struct(&reader, &info, nullptr);
    return out;
}

// Gives "FFFFFF 000000" for white and black. Each entry is six digits and a blank, which with the
// closing zero fills the 8-byte buffer exactly. The last blank is dropped, but only if there is
// text, as pop_back on an empty string is undefined.
std::string hex(const std::vector<pc::Rgb>& colours) {
    std::string text;
    char buf[8];
    for (const pc::Rgb& c : colours) {
        std::snprintf(buf, sizeof buf, "%02X%02X%02X ", c.r, c.g, c.b);
        text += buf;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// A print job of every kind of screen is that screen as it comes out on paper: pixel value 0
// (the background, whatever its colour: blue in 320 x 200 here) is white paper, white and light
// grey are black ink, every other colour stays; TALVEX_PRINT_COLOURS=screen keeps the screen's
// colours. Undoing the job's scale gives the transcript image's pixel values, block by block,
// and the palette index is the pixel's value on the PC in both.
TEST_F(PrinterTest, APrintJobIsItsScreenOnPaper) {
    // The two text palettes differ in entries 0, 7 and 15 only.
    const std::string text_paper =
        "FFFFFF 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 000000 "
        "555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 000000";
    const std::string text_screen =
        "000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA "
        "555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF";
    struct Case {
        pc::Mode mode;
        std::string paper, screen;  // the palettes
    };
    for (const Case& c : {
             Case{pc::Mode::text80, text_paper, text_screen},
             Case{pc::Mode::text40, text_paper, text_screen},
             Case{pc::Mode::cga640, "FFFFFF 000000", "000000 FFFFFF"},
             Case{pc::Mode::herc720, "FFFFFF 000000", "000000 FFFFFF"},
             Case{pc::Mode::cga320, "FFFFFF 00AA00 AA0000 AA5500", "0000AA 00AA00 AA0000 AA5500"},
         }) {
        SCOPED_TRACE(pc::mode_name(c.mode));
        pc::Screen s(&pc::shared_fonts());
        s.set_mode(c.mode);
        s.set_background(1);
        // Text: every foreground on black, light grey and blue backgrounds, reverse video
        // included; graphics: text, a filled box and a line in every colour of the mode.
        for (int fg = 0; fg < 16; ++fg) {
            // Backgrounds 0, 7 and 1 start at columns 1, 22 and 4, so the two-character samples do
            // not overlap and fit in 40 columns too. The letter shows both colours of its cell.
            for (int bg : {0, 7, 1}) {
                s.locate(1 + fg, 1 + bg * 3);
                s.color(fg, bg);
                s.print("A\xDB");
            }
        }
        if (pc::is_graphics(c.mode)) {
            for (int colour = 1; colour < 4; ++colour) {
                // The boxes start at x = 220, 240 and 260, to the right of the text, which ends at
                // x = 206 at the latest (column 23 in 9-pixel cells).
                s.box(200 + 20 * colour, 20, 215 + 20 * colour, 60, colour, pc::BoxFill::filled);
                s.line(0, 100 + colour, 300, 120 + colour, colour);
            }
        }
        const Indexed shown = decode_indexed(pc::screen_png(s));
        EXPECT_EQ(hex(shown.palette), c.screen) << "a transcript image keeps the screen's colours";
        // Counts how often each index occurs. Every palette entry must be used by some pixel, or
        // the comparisons below would say nothing about that value.
        std::vector<int> used(16);
        for (std::uint8_t v : shown.index) ++used[v];
        for (int v = 0; v < static_cast<int>(shown.palette.size()); ++v)
            EXPECT_GT(used[static_cast<std::size_t>(v)], 0) << "the screen shows value " << v;
        if (pc::is_graphics(c.mode)) {
            int not_framebuffer = 0;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x)
                    not_framebuffer += shown.at(x, y) != s.point(x, y);
            EXPECT_EQ(not_framebuffer, 0) << "the index is the pixel's value";
        }

        // The same screen is printed with both palettes. The indices have to match the unscaled
        // image each time; only the palette may change.
        for (auto [colours, palette] : {std::pair{pc::PngColours::paper, c.paper},
                                        std::pair{pc::PngColours::screen, c.screen}}) {
            const std::string d = support::make_temp_dir();
            pc::Printer(d, faults, colours).print_screen(s);
            const Indexed job = decode_indexed(support::read_file(d + "/job-0001.png"));
            const pc::PixelScale scale = pc::monitor_scale(s);
            ASSERT_EQ(job.width, shown.width * scale.x);
            ASSERT_EQ(job.height, shown.height * scale.y);
            EXPECT_EQ(hex(job.palette), palette);
            int wrong = 0;
            for (int y = 0; y < job.height; ++y)
                for (int x = 0; x < job.width; ++x)
                    wrong += job.at(x, y) != shown.at(x / scale.x, y / scale.y);
            EXPECT_EQ(wrong, 0);
            fs::remove_all(d);
        }
    }
}

// The job's picture in every mode: its size, the pHYs chunk that makes it 4 : 3, and the same
// pixels as the one-to-one image (the text page included), which has no pHYs chunk.
TEST_F(PrinterTest, PrintJobsHaveTheMonitorsProportions) {
    struct Case {
        pc::Mode mode;
        int width, height;
    };
    // The sizes are the framebuffer times the scale: 640 * 2 by 200 * 5 is 1280 x 1000, 320 * 4
    // gives the same width, and 720 * 2 by 348 * 3 is 1440 x 1044.
    for (const Case& c : {Case{pc::Mode::cga640, 1280, 1000}, Case{pc::Mode::cga320, 1280, 1000},
                          Case{pc::Mode::herc720, 1440, 1044}, Case{pc::Mode::text80, 1440, 1050},
                          Case{pc::Mode::text40, 1440, 1050}}) {
        SCOPED_TRACE(pc::mode_name(c.mode));
        pc::Screen s(&pc::shared_fonts());
        s.set_mode(c.mode);
        s.color(3, 1);
        s.print("TALVEX \xDA\xC4\xBF 123");
        if (pc::is_graphics(c.mode)) s.line(5, 5, 90, 60, 1);
        const std::string job = pc::screen_png(s, pc::PngScale::monitor);
        const Decoded printed = decode(job);
        ASSERT_EQ(printed.width, c.width);
        ASSERT_EQ(printed.height, c.height);
        const Decoded shown = decode(pc::screen_png(s));
        const pc::PixelScale scale = pc::monitor_scale(s);
        int wrong = 0;
        for (int y = 0; y < printed.height; ++y)
            for (int x = 0; x < printed.width; ++x)
                wrong += !same(printed.at(x, y), shown.at(x / scale.x, y / scale.y));
        EXPECT_EQ(wrong, 0);

        std::string phys;
        for (const auto& [type, data] : chunks_of(job))
            if (type == "pHYs") phys = data;
        // If the chunk is missing the string is empty, and the test stops here before it reads
        // phys[8]. The nine bytes are pixels per unit across, pixels per unit down, and the unit.
        ASSERT_EQ(phys.size(), 9u);
        EXPECT_EQ(phys[8], 1) << "unit: the metre";
        // Pixels divided by pixels per metre give metres. For 1280 x 1000 to come out as 4 : 3,
        // the vertical density must be about 1.042 times the horizontal one. Densities are whole
        // numbers, hence the tolerance.
        const double width_m = c.width / double(be32(phys, 0));
        const double height_m = c.height / double(be32(phys, 4));
        EXPECT_NEAR(width_m / height_m, 4.0 / 3.0, 0.001);
        for (const auto& [type, data] : chunks_of(pc::screen_png(s))) EXPECT_NE(type, "pHYs");
    }
}

TEST_F(PrinterTest, ScreenPngOfTheFourColourModeUsesTwoBitsAPixel) {
    screen.set_mode(pc::Mode::cga320);
    const std::string png = pc::screen_png(screen);
    // Byte 24 follows the 8-byte signature, the chunk's length and type (4 + 4) and the width and
    // height (4 + 4). Four pixel values need two bits; the two values of 640 x 200 need one.
    EXPECT_EQ(png[24], 2);  // IHDR bit depth
    EXPECT_EQ(png[25], 3);  // palette image
    screen.set_mode(pc::Mode::cga640);
    EXPECT_EQ(pc::screen_png(screen)[24], 1);
}

TEST_F(PrinterTest, TextCopiesAreTheCellsInTheFontOnA720By350Page) {
    screen.locate(2, 3);
    screen.color(14, 1);
    screen.print("A\xC4");
    const Decoded image = decode(pc::screen_png(screen));
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 350);
    const pc::Font& font = pc::shared_fonts().font14();
    const auto& colours = pc::pc_colours();
    int wrong = 0;
    for (int ch : {int{'A'}, 0xC4}) {
        // Row 2, column 3 in cells of 9 x 14 starts at x = (3 - 1) * 9 = 18 and y = (2 - 1) * 14 =
        // 14; the next cell starts at x = 27.
        const int x0 = ch == 'A' ? 18 : 27, y0 = 14;
        for (int y = 0; y < 14; ++y) {
            const unsigned bits =
                font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)];
            for (int x = 0; x < 9; ++x) {
                // The font has eight columns, the leftmost in the highest bit. The ninth repeats
                // the eighth for the line character 0xC4 and stays background for the letter.
                const bool on = x < 8 ? (bits & (0x80u >> x)) != 0 : ch == 0xC4 && (bits & 1u) != 0;
                wrong += !same(image.at(x0 + x, y0 + y), on ? colours[14] : colours[1]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(same(image.at(0, 0), colours[0]));  // an untouched cell: grey on black, blank
}

TEST_F(PrinterTest, ACommandGetsThePngOnItsStandardInput) {
    const std::string out = dir + "/piped.png";
    pc::Printer printer("|cat > " + out, faults);
    screen.set_mode(pc::Mode::cga640);
    screen.line(0, 0, 639, 199, 1);
    printer.print_screen(screen);
    // The file is read straight after the call, so print_screen may not return before the command
    // has finished.
    EXPECT_EQ(support::read_file(out),
              pc::screen_png(screen, pc::PngScale::monitor, pc::PngColours::paper));
    printer.send("\x0c");
    EXPECT_EQ(support::read_file(out), "\x0c");  // each send is its own run of the command
}

// Runs a step that must throw a pc::Failure with the given number. A missing failure is recorded
// and the test carries on with its next step; an exception of another type passes through.
void expect_failure(const std::function<void()>& step, int number) {
    try {
        step();
        ADD_FAILURE() << "no failure, expected " << number;
    } catch (const pc::Failure& f) {
        EXPECT_EQ(f.number(), number) << f.what();
    }
}

TEST_F(PrinterTest, FailuresAreDeviceFaultsOrOutOfPaper) {
    // This command reads the whole image, so its exit status 3 alone has to make the job fail.
    pc::Printer failing_command("|cat > /dev/null; exit 3", faults);
    expect_failure([&] { failing_command.print_screen(screen); }, pc::err::device_fault);
    pc::Printer missing_command("|/nonexistent/printer-command 2>/dev/null", faults);
    expect_failure([&] { missing_command.send("x"); }, pc::err::device_fault);
    pc::Printer not_reading("|true", faults);  // ends without reading: no SIGPIPE, a failure
    // A megabyte is more than a pipe normally buffers, so the write is bound to meet the closed
    // end; a few bytes could vanish into the buffer unnoticed.
    expect_failure([&] { not_reading.send(std::string(1 << 20, 'x')); }, pc::err::device_fault);

    touch("plain-file");
    pc::Printer not_a_directory(dir + "/plain-file", faults);
    expect_failure([&] { not_a_directory.print_screen(screen); }, pc::err::device_fault);
    expect_failure([&] { not_a_directory.send("x"); }, pc::err::device_fault);

    // A full disk: the job's byte file is the full device.
    pc::Printer full(dir + "/full", faults);
    // This makes the folder and sets the current job to 1, so the send below goes to job-0001.prn.
    // With the link made first, that number would already be taken.
    full.print_screen(screen);
    // Every write to /dev/full fails for lack of space, which must be reported as out of paper and
    // not as a device fault.
    ASSERT_EQ(::symlink("/dev/full", (dir + "/full/job-0001.prn").c_str()), 0);
    expect_failure([&] { full.send("report line\r\n"); }, pc::err::out_of_paper);
}

TEST_F(PrinterTest, InjectedFaultsFailTheNthPrintOperation) {
    // Screen copies and sends share one count, so the send is operation 2. It leaves no byte file
    // behind, and the next screen copy becomes job 2 as usual.
    pc::Faults injected = pc::Faults::parse("print=27@2");
    pc::Printer printer(dir, injected);
    printer.print_screen(screen);                                       // 1
    expect_failure([&] { printer.send("x"); }, pc::err::out_of_paper);  // 2
    printer.print_screen(screen);                                       // 3
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"job-0001.png", "job-0002.png"}));
}

}  // namespace
