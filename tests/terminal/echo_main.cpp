// A program that shows the code of every key it receives, for checking the keys that reach a
// program through a real terminal. Ctrl-X ends it; Ctrl-N starts it anew (a fresh start, as
// when one program of the suite hands over to another).
#include <string>

#include "pc/run.h"

namespace {

std::string code_of(const std::string& key) {
    auto byte = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
    return key.size() == 2 ? byte(key[0]) + "," + byte(key[1]) : byte(key[0]);
}

int echo(pc::Machine& m) {
    pc::Screen& s = m.screen();
    s.cls();
    s.locate(1, 1);
    s.print("KEY ECHO (Ctrl-X ends)");
    s.locate(2, 79);
    for (int count = 1;; ++count) {
        std::string key = m.keyboard().wait();
        if (key == "\x18") return 0;
        if (key == "\x0e") m.start_fresh("terminal_echo");
        s.locate(3, 1);
        s.print("KEY " + std::to_string(count) + " = " + code_of(key) + "        ");
        s.locate(2, 79);  // the cursor waits near the right edge, as in a field at a row's end
    }
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run("ECHO", argc, argv, echo);
}
