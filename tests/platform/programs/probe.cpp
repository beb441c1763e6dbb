// Two small programs of the virtual PC for the platform's own tests: PCPROBE draws a text and a
// graphics screen, echoes keys and starts PCNEXT; PCNEXT (built with PROBE_SUCCESSOR) shows
// what it was handed and echoes keys. Keys of PCPROBE:
//   g graphics screen   t text screen   c chained start   f fresh start   m missing program
//   k chained start of PCKEEP (a program outside the platform, found along TALVEX_PATH)
//   x command line      L Caps Lock on  F fatal failure   q end           others: echoed
#include <fstream>
#include <string>

#include "pc/run.h"

namespace {

std::string describe(const std::string& key) {
    if (key.size() == 2) return "0;" + std::to_string(static_cast<unsigned char>(key[1]));
    auto c = static_cast<unsigned char>(key[0]);
    if (c < 32) return "#" + std::to_string(c);
    return key;
}

struct Echo {
    int row = 10;
    void show(pc::Screen& screen, const std::string& text) {
        screen.locate(row, 1);
        screen.print(text);
        row = row >= 24 ? 10 : row + 1;
    }
};

void text_screen(pc::Screen& screen) {
    screen.set_mode(pc::Mode::text80);
    screen.color(15, 1);
    screen.cls();
    screen.locate(1, 1);
    screen.print("\xC9\xCD\xCD\xBB PCPROBE \x01\x7F\xDB", pc::LineEnd::newline);
    screen.color(14, 12);  // background 12 shows as 4
    screen.print("yellow on red");
    screen.locate(25, 75);
    screen.color(7, 0);
    screen.print("end");
}

void graphics_screen(pc::Screen& screen) {
    screen.set_mode(pc::Mode::cga640);
    screen.locate(2, 3);
    screen.print("GRAPHICS");
    screen.line(0, 0, 639, 199, 1);
    screen.box(100, 50, 200, 100, 1, pc::BoxFill::outline);
}

pc::HandOff probe_block() {
    pc::HandOff block;
    block.set("ProductName", "GEAR HOUSING   ");
    block.set("CharName", "\x81\xE9\xCD\xAE\xFF");
    block.set("Nominal", pc::shortest_float(5e-10f));
    block.set("CharNumber", "-32768");
    block.set("Reserved19", "17");
    block.set("Reserved27", "opaque\\text,\"quoted\"\x01");
    block.set("Unknown_Item", "kept");
    return block;
}

int probe(pc::Machine& m) {
    pc::Screen& screen = m.screen();
    Echo echo;
    text_screen(screen);
    for (;;) {
        std::string key = m.keyboard().wait();
        if (key == "q") return 0;
        if (key == "g") {
            graphics_screen(screen);
        } else if (key == "t") {
            text_screen(screen);
        } else if (key == "c" || key == "k") {
            const std::uint8_t records[] = {'R', 'E', 'C', 'O', 'R', 'D', '-', '1',
                                            'R', 'E', 'C', 'O', 'R', 'D', '-', '2'};
            auto& file = m.disk().open_random(2, "CHAR.DAT", 8);
            file.write(1, std::span(records, 8));
            file.write(2, std::span(records + 8, 8));
            m.start_chained(key == "c" ? "PCNEXT" : "PCKEEP", probe_block());
        } else if (key == "f") {
            m.disk().open_random(3, "OTHER.DAT", 8);
            m.start_fresh("PCNEXT");
        } else if (key == "m") {
            try {
                m.start_fresh("NO-SUCH-PROGRAM");
            } catch (const pc::Failure& f) {
                echo.show(screen, "start failed: " + std::to_string(f.number()));
            }
        } else if (key == "x") {
            int status = m.run_command("echo \"$PATH\" > path.txt; echo noise; exit 3");
            echo.show(screen, "command status " + std::to_string(status));
        } else if (key == "L") {
            m.keyboard().set_locks(pc::LockState{0x40});
        } else if (key == "F") {
            throw pc::Failure(pc::err::device_io, "probe failure");
        } else {
            echo.show(screen, describe(key));
        }
    }
}

// Writes what arrived to RECEIVED.TXT: the hand-off text, then record 1 and 2 of each file.
int next(pc::Machine& m) {
    pc::Screen& screen = m.screen();
    Echo echo;
    screen.locate(1, 1);
    screen.print(m.received() ? "PCNEXT chained" : "PCNEXT fresh");
    std::ofstream out("RECEIVED.TXT", std::ios::binary);
    if (m.received()) {
        out << pc::write_handoff_text(*m.received());
        for (const auto& f : m.received()->files) {
            auto& file = m.disk().random(f[0]);
            for (long r = 1; r <= 2; ++r) {
                auto bytes = file.read(r);
                out << "record " << r << "=" << std::string(bytes.begin(), bytes.end()) << "\n";
            }
        }
    }
    out << "open files " << m.disk().open_random_files().size() << "\n";
    out.close();
    for (;;) {
        std::string key = m.keyboard().wait();
        if (key == "q") return 0;
        echo.show(screen, describe(key));
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef PROBE_SUCCESSOR
    constexpr bool successor = true;
#else
    constexpr bool successor = false;
#endif
    if (successor) return pc::run("PCNEXT", argc, argv, next);
    return pc::run("PCPROBE", argc, argv, probe);
}
