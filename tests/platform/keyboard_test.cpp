// The Caps Lock rule, in the form each kind of backend allows.
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "pc/backend.h"
#include "pc/screen.h"

namespace {

class TypingBackend : public pc::Backend {
  public:
    TypingBackend(std::string typed, bool shift_known)
        : typed_(typed.begin(), typed.end()), shift_known_(shift_known) {}
    void present(const pc::Screen&) override {}
    std::string poll_key() override {
        if (typed_.empty()) return "";
        std::string key(1, typed_.front());
        typed_.pop_front();
        return key;
    }
    bool shift_known() const override { return shift_known_; }
    void dump(const pc::Screen&) override {}
    void note(std::string_view) override {}

  private:
    std::deque<char> typed_;
    bool shift_known_;
};

std::string arrived(const std::string& typed, bool shift_known, std::uint8_t locks) {
    TypingBackend backend(typed, shift_known);
    pc::Screen screen;
    pc::Keyboard keyboard(backend, screen);
    keyboard.set_locks(pc::LockState{locks});
    std::string out;
    for (std::size_t i = 0; i < typed.size(); ++i) out += keyboard.wait();
    return out;
}

TEST(Keyboard, CapsLockRuleByWhatTheBackendKnowsOfShift) {
    constexpr std::uint8_t caps = 0x40, num = 0x20;
    struct Case {
        const char* typed;
        bool shift_known;
        std::uint8_t locks;
        const char* arrives;
    } cases[] = {
        // A key script or a window: a capital is a letter typed with Shift, so Caps Lock swaps.
        {"wOLd Y1;", true, caps, "WolD y1;"},
        {"wOLd Y1;", true, 0, "wOLd Y1;"},
        {"wOLd Y1;", true, num, "wOLd Y1;"},
        // A terminal has applied Shift and Caps Lock already: with the machine's Caps Lock on,
        // every letter arrives upper-case, whatever case the terminal sent.
        {"WOLD", false, caps, "WOLD"},
        {"wold", false, caps, "WOLD"},
        {"Y", false, caps, "Y"},
        {"y1;", false, caps | num, "Y1;"},
        {"wOLd", false, 0, "wOLd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrived(c.typed, c.shift_known, c.locks), c.arrives)
            << c.typed << " shift_known=" << c.shift_known << " locks=" << int(c.locks);
}

}  // namespace
