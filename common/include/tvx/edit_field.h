// EditField: the entry routine of the quality programs. It draws a field of `Width` cells at
// (Row, Column), the empty cells marked with the fill character 254, lets the user type
// (overtype, append at the end) and edit with Left, Right, Home, End, Ins, Del and Backspace,
// and returns when Enter, Esc or an extended key listed in `ExitKeys` (their scan codes, one
// character each: `pc::scan_list({pc::key::f1, pc::key::f2})`) ends the entry. Text comes back
// upper-cased; LastKey is the key that ended the entry ("\r", "\x1b", or "\0" and the scan
// code). With a blinking cursor (display type "H", whose graphics screen has no
// hardware cursor) the cursor cell alternates between the block 219 and the character under
// it while no key is pressed.
#pragma once

#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace tvx {

// The two programs carry the routine with small differences: the gauge import draws two
// blanks after the field and leaves the output position behind each write, the short-run
// program ends the output line after each write.
enum class EditFieldForm { short_run, gauge_import };

struct EditFieldLook {
    bool blinking_cursor = false;  // DisplayType "H"
    EditFieldForm form = EditFieldForm::short_run;
};

// Empty polls that each phase of the blinking cursor lasts.
inline constexpr int blink_phase_polls = 12;

// FieldType "N" takes "0123456789-+.", "C" every character from blank to "~", anything else
// none. ExitKeysFirst "Y" lets a listed exit key end the entry even when it is an edit key.
// CancelFlag 1 ends the call at once, with Text as typed so far (not upper-cased) and LastKey
// what the last poll gave ("" when no key came). It is looked at after every keyboard poll:
// after the first poll for a key it is also set back to 0, after the polls that follow while no
// key comes it is left at 1.
void EditField(pc::Machine& machine, int Row, int Column, std::string& Text, int Width,
               std::string_view ExitKeys, std::string_view FieldType, std::string& LastKey,
               std::string_view ExitKeysFirst, float& CancelFlag, const EditFieldLook& look);

}  // namespace tvx
