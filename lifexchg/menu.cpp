// The transfer menu and the file-name prompt of a transfer.
#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/print_at.h"
#include "tvx/weibull_db.h"

namespace lifexchg {

// Works out the study's file name once, then repeats the menu after each transfer; F2 at the
// selection is the only way out.
void ExchangeMenu(State& s) {
    s.study_file = tvx::study_file_name(s.DataPath, s.part, s.study);
    for (;;) {
        s.ExchangePrompt = 10;
        ExchangeFrame(s);
        long choice = 0;
        do {
            tvx::BarResult entry = bar(s, 13, 26, 1);
            if (entry.KeyExit) {
                if (entry.KeyCode == pc::key::f2) return;
                choice = 0;
                // In a do-while, continue jumps to the condition, so choice must be 0 here for the
                // prompt to repeat.
                continue;
            }
            choice = whole_value(entry.EntryText);
        } while (choice < 1 || choice > 3);
        tvx::print_at(s.machine.screen(), 15, 3, " ");
        if (choice == 1) ImportDif(s);
        if (choice == 2) ExportDif(s);
        if (choice == 3) ImportDelimited(s);
    }
}

// Asks until a name passes its trial opening or F2 is pressed. The choice must be 1 to 3, as it
// indexes titles. All files are closed on success, so the caller opens the file itself.
bool ChooseTransferFile(State& s, int choice, std::string& name) {
    pc::Disk& disk = s.machine.disk();
    for (int row : {5, 7, 9, 11, 13})
        tvx::print_at(s.machine.screen(), row, 9, std::string(30, ' '));
    const char* titles[] = {"DIF to TALVEX", "TALVEX to DIF", "ASCII Delimited to TALVEX"};
    tvx::print_at(s.machine.screen(), 5, 9, titles[choice - 1]);
    tvx::print_at(s.machine.screen(), 9, 12, "ENTER FILE NAME");
    tvx::print_at(s.machine.screen(), 10, 12, "(USING DOS FORMAT)");
    tvx::print_at(s.machine.screen(), 11, 12, "[d:][path][filename][.Ext]");
    tvx::print_at(s.machine.screen(), 13, 12, "FILE NAME:");
    for (;;) {
        tvx::BarResult entry = bar(s, 13, 23, 35);
        if (entry.KeyExit) {
            if (entry.KeyCode != pc::key::f2) continue;
            s.last_key = pc::key::f2;
            return false;
        }
        // Trailing blanks are no part of a file name, as on the PC.
        name = entry.EntryText.substr(0, entry.EntryText.find_last_not_of(' ') + 1);
        disk.close_all();
        // The trap shares this field: 1 announces that the trial opening may fail, and finding 10
        // afterwards means it did, so the name is asked again. For an export no step runs, the 1
        // stays and the test below falls through.
        s.ExpectedFailureMode = 1;
        if (choice != 2)
            s.trap.step(Step::test_source, [&] {
                // Reading the first byte also refuses names that open but cannot be read.
                disk.open_input(2, name).eof();
                disk.close(2);
            });
        if (s.ExpectedFailureMode == 10) continue;
        // Same exchange for an export target, with 2 going in and 20 meaning failure.
        s.ExpectedFailureMode = 2;
        if (choice == 2)
            s.trap.step(Step::test_target, [&] {
                disk.open_random(1, name, 1);
                disk.close(1);
            });
        if (s.ExpectedFailureMode == 20) continue;
        // Ends the expected-failure mode before the transfer runs its own trapped steps.
        s.ExpectedFailureMode = 0;
        disk.close_all();
        for (int row = 9; row <= 13; ++row)
            tvx::print_at(s.machine.screen(), row, 12, std::string(50, ' '));
        s.last_key = 0;
        return true;
    }
}

}  // namespace lifexchg
