// A small program that shows the reliability frame and bar entry from a key script, for the
// golden screen tests: frame type 3 with a bar entry that reports each result in the main box
// until F2, then frame type 2 with a heading longer than the frame allows, then frame type 1
// with an empty heading, each waiting for one key.
#include "pc/run.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/wbl_cnf.h"

namespace {

int body(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    tvx::prepare_screen(machine, tvx::Display::colour);
    tvx::ScreenFrame(screen, 3, "RELIABILITY ENGINEERING", "PN-1001", "FATIGUE");
    screen.locate(18, 52);
    screen.print("ENTRY:");
    for (int row = 8;; ++row) {
        tvx::BarResult r = tvx::BarEntry(machine, 18, 60, 5);
        if (row > 21) row = 8;
        screen.locate(row, 3);
        screen.print(tvx::format_template(
            "[\\   \\] EXIT ! CODE ###",
            {r.EntryText, std::string(r.KeyExit ? "Y" : "N"), static_cast<double>(r.KeyCode)}));
        if (r.KeyExit && r.KeyCode == pc::key::f2) break;
    }
    tvx::ScreenFrame(screen, 2, std::string(35, '<') + std::string(35, '>'));
    tvx::WaitKey(machine);
    tvx::ScreenFrame(screen, 1, "");
    tvx::WaitKey(machine);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return pc::run("FRAMEDEMO", argc, argv, body);
}
