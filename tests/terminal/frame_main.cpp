// A program with a framed text screen, an entry field and two graphics screens, for checking
// what a real terminal shows. Typed characters go into the field; F5 shows a chart (640 x 200),
// F6 a text-only Hercules screen, F7 the text screen again; F8 runs a command; F9 fails
// fatally; F2 ends.
#include <stdexcept>
#include <string>

#include "pc/run.h"

namespace {

void text_screen(pc::Screen& s, const std::string& field) {
    s.set_mode(pc::Mode::text80);
    s.color(15, 1);
    s.cls();
    s.locate(1, 1);
    s.print("\xc9" + std::string(78, '\xcd') + "\xbb");
    for (int row = 2; row <= 23; ++row) {
        s.locate(row, 1);
        s.print("\xba");
        s.locate(row, 80);
        s.print("\xba");
    }
    s.locate(24, 1);
    s.print("\xc8" + std::string(78, '\xcd') + "\xbc");
    s.locate(2, 31);
    s.print("TERMINAL FRAME TEST");
    s.color(14, 4);
    s.locate(10, 20);
    s.print("Name: ");
    s.color(0, 7);
    s.print(field + std::string(12 - field.size(), '\xdb'));
    s.color(7, 0);
    s.locate(25, 1);
    s.print("F2 = Exit   F5 = Chart   F6 = Text graphics   \x1a \xfe");
    s.locate(10, 26 + static_cast<int>(field.size()));
    s.show_cursor(true);
}

void chart_screen(pc::Screen& s) {
    s.set_mode(pc::Mode::cga640);
    s.box(0, 0, 639, 199, 1, pc::BoxFill::outline);
    s.line(40, 150, 600, 150, 1);  // one pixel high
    s.line(40, 30, 600, 170, 1);
    s.locate(2, 10);
    s.print("CHART");
}

void hercules_menu(pc::Screen& s) {
    s.set_mode(pc::Mode::herc720);
    s.locate(5, 30);
    s.print("HERCULES MENU");
    s.locate(7, 30);
    s.print("1. First choice");
}

int frame(pc::Machine& m) {
    pc::Screen& s = m.screen();
    std::string field;
    text_screen(s, field);
    for (;;) {
        std::string key = m.keyboard().wait();
        if (key == pc::extended(pc::key::f2)) return 0;
        if (key == pc::extended(pc::key::f9)) throw std::runtime_error("failed on purpose");
        if (key == pc::extended(pc::key::f8)) m.run_command("printf 'command ran'");
        if (key == pc::extended(pc::key::f5)) {
            chart_screen(s);
        } else if (key == pc::extended(pc::key::f6)) {
            hercules_menu(s);
        } else if (key == pc::extended(pc::key::f7)) {
            text_screen(s, field);
        } else if (key.size() == 1 && key[0] >= ' ' && field.size() < 12) {
            field += key;
            s.locate(10, 25 + static_cast<int>(field.size()));
            s.color(0, 7);
            s.print(key);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run("FRAME", argc, argv, frame);
}
