// A small program for the window tests: it draws a screen in each mode of the PC on a key, writes
// the code of every key it receives to the file named by WINDOW_KEY_LOG, and starts itself anew
// on a key (a fresh start, as when one program of the suite hands over to the next). Keys:
//   t 80-column text   4 40-column text   c 640 x 200   p 320 x 200   h 720 x 348
//   n start anew       Ctrl-X end          others: logged only
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pc/run.h"

namespace {

void log_line(const std::string& line) {
    if (const char* path = std::getenv("WINDOW_KEY_LOG"))
        std::ofstream(path, std::ios::app) << line << "\n";
}

std::string code_of(const std::string& key) {
    auto byte = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
    return key.size() == 2 ? byte(key[0]) + "," + byte(key[1]) : byte(key[0]);
}

void text(pc::Screen& s, pc::Mode mode) {
    s.set_mode(mode);
    s.color(15, 1);
    s.cls();
    s.locate(1, 1);
    s.print("\xC9\xCD\xCD\xBB WINDOW TEXT \x01\x7F\xDB");
    s.color(14, 12);
    s.locate(12, 5);
    s.print("yellow on red");
    s.color(10, 0);
    s.locate(25, 30);
    s.print("green on black");
    s.locate(3, 3);
}

void graphics(pc::Screen& s, pc::Mode mode) {
    s.set_mode(mode);
    const pc::ModeInfo& info = s.info();
    if (mode == pc::Mode::cga320) s.set_background(1);
    s.line(0, 0, info.width_px - 1, info.height_px - 1, 1);
    s.box(10, 10, info.width_px / 2, info.height_px / 2, 2, pc::BoxFill::outline);
    s.box(20, info.height_px - 40, 60, info.height_px - 10, 3, pc::BoxFill::filled);
    s.circle(info.width_px * 0.7, info.height_px * 0.4, info.width_px / 8.0, 1, 5.0 / 6.0);
    s.line(0, info.height_px / 2, info.width_px - 1, info.height_px / 2, 1,
           pc::LineStyle::of(0xF0F0));
    s.locate(2, 2);
    s.print(std::string("MODE ") + pc::mode_name(mode));
}

int body(pc::Machine& m) {
    log_line("start " + std::to_string(::getpid()));
    text(m.screen(), pc::Mode::text80);
    for (;;) {
        const std::string key = m.keyboard().wait();
        log_line(code_of(key));
        if (key == "\x18") return 0;
        if (key == "n") m.start_fresh("window_modes");
        if (key == "t") text(m.screen(), pc::Mode::text80);
        if (key == "4") text(m.screen(), pc::Mode::text40);
        if (key == "c") graphics(m.screen(), pc::Mode::cga640);
        if (key == "p") graphics(m.screen(), pc::Mode::cga320);
        if (key == "h") graphics(m.screen(), pc::Mode::herc720);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run("WINMODES", argc, argv, body);
}
