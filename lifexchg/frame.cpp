// The frame of every LIFEXCHG screen, with the prompt line of the part prompt, the study prompt
// or the transfer menu.
#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/glyphs.h"
#include "tvx/print_at.h"

namespace lifexchg {

// Clears and redraws the whole screen, so ExchangePrompt must be set before the call, and lists or
// entry bars drawn after it.
void ExchangeFrame(State& s) {
    using namespace tvx::glyph;
    pc::Screen& screen = s.machine.screen();
    normal_colours(s);
    screen.cls();
    message_colours(s);
    tvx::print_at(s.machine.screen(), 25, 1, std::string(80, ' '));
    tvx::print_at(s.machine.screen(), 1, 1, top_left + repeated(double_horizontal, 78) + top_right);
    tvx::print_at(s.machine.screen(), 24, 1, bottom_left + repeated(double_horizontal, 78));
    for (int row = 2; row <= 23; ++row) {
        tvx::print_at(s.machine.screen(), row, 1, std::string(1, double_vertical));
        tvx::print_at(s.machine.screen(), row, 80, std::string(1, double_vertical));
    }
    // These rules overwrite the side bars at rows 3, 16 and 18, so they must follow that loop for
    // the tee joints to remain at both edges.
    for (int row : {3, 16, 18})
        tvx::print_at(s.machine.screen(), row, 1,
                      tee_right + repeated(double_horizontal, 78) + tee_left);
    screen.color(15, 0);
    // The 78 blanks cover columns 2 to 79 in this colour pair and leave the border at columns 1
    // and 80 as drawn.
    tvx::print_at(s.machine.screen(), 2, 2, std::string(78, ' '));
    tvx::print_at(s.machine.screen(), 17, 2, std::string(78, ' '));
    tvx::print_at(s.machine.screen(), 2, 9, "WEIBULL RELIABILITY ANALYSIS  IMPORT/EXPORT FILES");
    if (s.ExchangePrompt == 10) {
        normal_colours(s);
        // The numbers match the choices that ImportDif, ExportDif and ImportDelimited pass to
        // ChooseTransferFile.
        tvx::print_at(s.machine.screen(), 5, 9, "1. DIF to TALVEX");
        tvx::print_at(s.machine.screen(), 7, 9, "2. TALVEX to DIF");
        tvx::print_at(s.machine.screen(), 9, 9, "3. ASCII Delimited to TALVEX");
        tvx::print_at(s.machine.screen(), 19, 2, "Lotus,  Use DIF Format");
        tvx::print_at(s.machine.screen(), 21, 2, "dBASE,  Use ASCII Delimited Format");
        tvx::print_at(s.machine.screen(), 13, 9, "Enter Selection:");
    }
    message_colours(s);
    if (s.ExchangePrompt == 10)
        tvx::print_at(s.machine.screen(), 17, 2, "Part No.: " + s.part_number);
    // Either prompt takes 22 characters, columns 2 to 23, and so stays clear of the entry bar that
    // SelectPart and SelectStudy open at column 25.
    if (s.ExchangePrompt == 20) tvx::print_at(s.machine.screen(), 17, 2, "Enter Part Selection: ");
    if (s.ExchangePrompt == 30) tvx::print_at(s.machine.screen(), 17, 2, "Enter Study Selection:");
    normal_colours(s);
    tvx::print_at(s.machine.screen(), 23, 2, "<F2> Exit ");
}

}  // namespace lifexchg
