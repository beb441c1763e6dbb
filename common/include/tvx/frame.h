// The reliability programs' screen frame and bar entry.
#pragma once

#include <string>

namespace pc {
class Machine;
class Screen;
}  // namespace pc

namespace tvx {

// Column of the heading on row 1: (62 - length) / 2, halves to even, never below 1.
int heading_column(const std::string& heading);

void DrawBox(pc::Screen& screen, int left, int right, int top, int bottom);

// FrameType 1: main and prompt box; 2 and 3: also the count box; 3 also writes the part line
// on row 3 (LIFEPLOT).
void ScreenFrame(pc::Screen& screen, int frame_type, const std::string& heading,
                 const std::string& part_number = {}, const std::string& char_tested = {});

struct BarResult {
    std::string EntryText;
    bool KeyExit = false;
    int KeyCode = 0;
};

enum class KeyboardStep { set_locks, leave_locks };  // LIFEXCHG leaves the lock state alone

BarResult BarEntry(pc::Machine& machine, int row, int column, int width,
                   KeyboardStep step = KeyboardStep::set_locks);

// Waits for a key and returns it upper-cased (one byte, or two for an extended key).
std::string WaitKey(pc::Machine& machine);
// Waits for an extended key, ignoring ordinary keys; returns its scan code.
int WaitExtendedKey(pc::Machine& machine);

}  // namespace tvx
