// The PC's keys, spelled once. `named_keys` is the one table from a key's name to the code a
// program reads for it: key scripts name keys by it ("<F1>"), the terminal decoder and any other
// backend hand out its codes, and programs compare keys with the `pc::key` constants taken from
// it. A program reads an ordinary key as one byte and an extended key as "\0" + its scan code.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// One key: the byte `ch` of an ordinary key, or the `scan` code (not 0) of an extended key.
struct PcKey {
    char ch = 0;
    int scan = 0;
    // The key as a program reads it.
    std::string text() const {
        return scan != 0 ? std::string{'\0', static_cast<char>(scan)} : std::string(1, ch);
    }
};

struct NamedKey {
    std::string_view name;
    PcKey key;
};

// clang-format off
inline constexpr std::array named_keys = {
    NamedKey{"Enter", {13, 0}},
    NamedKey{"Esc", {27, 0}},
    NamedKey{"Tab", {9, 0}},
    NamedKey{"BS", {8, 0}},
    NamedKey{"F1", {0, 59}},
    NamedKey{"F2", {0, 60}},
    NamedKey{"F3", {0, 61}},
    NamedKey{"F4", {0, 62}},
    NamedKey{"F5", {0, 63}},
    NamedKey{"F6", {0, 64}},
    NamedKey{"F7", {0, 65}},
    NamedKey{"F8", {0, 66}},
    NamedKey{"F9", {0, 67}},
    NamedKey{"F10", {0, 68}},
    NamedKey{"Home", {0, 71}},
    NamedKey{"Up", {0, 72}},
    NamedKey{"PgUp", {0, 73}},
    NamedKey{"Left", {0, 75}},
    NamedKey{"Right", {0, 77}},
    NamedKey{"End", {0, 79}},
    NamedKey{"Down", {0, 80}},
    NamedKey{"PgDn", {0, 81}},
    NamedKey{"Ins", {0, 82}},
    NamedKey{"Del", {0, 83}},
    NamedKey{"C-Left", {0, 115}},
    NamedKey{"C-Right", {0, 116}},
};
// clang-format on

// The key of that name, or nothing.
constexpr std::optional<PcKey> find_key(std::string_view name) {
    for (const auto& k : named_keys)
        if (k.name == name) return k.key;
    return std::nullopt;
}

// The key of a name the table holds; a name it does not hold stops the build where a constant
// is taken from it.
constexpr PcKey key_named(std::string_view name) {
    const std::optional<PcKey> key = find_key(name);
    if (!key) throw std::string_view("no key of that name");
    return *key;
}

// The codes by name, for programs: extended keys by scan code, ordinary keys by byte.
namespace key {
inline constexpr int f1 = key_named("F1").scan, f2 = key_named("F2").scan,
                     f3 = key_named("F3").scan, f4 = key_named("F4").scan,
                     f5 = key_named("F5").scan, f6 = key_named("F6").scan,
                     f7 = key_named("F7").scan, f8 = key_named("F8").scan,
                     f9 = key_named("F9").scan, f10 = key_named("F10").scan;
inline constexpr int home = key_named("Home").scan, up = key_named("Up").scan,
                     pgup = key_named("PgUp").scan, left = key_named("Left").scan,
                     right = key_named("Right").scan, end = key_named("End").scan,
                     down = key_named("Down").scan, pgdn = key_named("PgDn").scan,
                     ins = key_named("Ins").scan, del = key_named("Del").scan,
                     ctrl_left = key_named("C-Left").scan, ctrl_right = key_named("C-Right").scan;
inline constexpr char enter = key_named("Enter").ch, esc = key_named("Esc").ch,
                      backspace = key_named("BS").ch, tab = key_named("Tab").ch;
// Shift-Tab, which a terminal sends; key scripts have no name for it.
inline constexpr int shift_tab = 15;
}  // namespace key

inline std::string extended(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

// Extended keys by their scan codes, one character each: the form in which the entry routines
// take the keys that end an entry (`scan_list({key::f1, key::f2})`).
inline std::string scan_list(std::initializer_list<int> scans) {
    std::string list;
    for (const int scan : scans) list += static_cast<char>(scan);
    return list;
}

}  // namespace pc
