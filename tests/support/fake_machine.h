// A machine for in-process tests of screens: the real screen, keyboard and disk, with a backend
// that types a list of keys and remembers row 25 as it was at every key wait, and a launcher
// that records program starts (support/fake_launcher.h).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/backend.h"
#include "pc/machine.h"
#include "support/fake_launcher.h"

namespace support {

class ScriptBackend : public pc::Backend {
  public:
    explicit ScriptBackend(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}

    void present(const pc::Screen& screen) override { screen_ = &screen; }
    std::string poll_key() override {
        if (screen_ != nullptr) {
            if (on_wait) on_wait(*screen_);
            row25_at_waits.push_back(row_text(*screen_, 25));
            cell_25_1_at_waits.push_back(screen_->cell(25, 1));
            watched_at_waits.push_back(row_text(*screen_, watched_row));
            std::vector<std::string> rows;
            for (int row = 1; row <= 25; ++row) rows.push_back(row_text(*screen_, row));
            screens_at_waits.push_back(std::move(rows));
        }
        title_at_waits.push_back(title);
        if (keys_.empty()) throw pc::ProgramExit{3};
        std::string key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void dump(const pc::Screen&) override {}
    void note(std::string_view) override {}
    void set_title(std::string_view text) override { title = text; }

    std::size_t keys_left() const { return keys_.size(); }
    // Called with the screen at every key wait, for a test that keeps more than row 25.
    std::function<void(const pc::Screen&)> on_wait;
    std::vector<std::string> row25_at_waits;
    std::vector<pc::Cell> cell_25_1_at_waits;
    int watched_row = 1;
    std::vector<std::string> watched_at_waits;
    std::vector<std::vector<std::string>> screens_at_waits;  // rows 1 to 25 at every wait
    std::string title;                                       // the host title as last set
    std::vector<std::string> title_at_waits;

    static std::string row_text(const pc::Screen& screen, int row) {
        std::string text;
        for (int col = 1; col <= 80; ++col) text += static_cast<char>(screen.cell(row, col).ch);
        return text;
    }

  private:
    std::deque<std::string> keys_;
    const pc::Screen* screen_ = nullptr;
};

struct FakeMachine {
    explicit FakeMachine(std::vector<std::string> keys, pc::Settings settings = {}) {
        auto owned = std::make_unique<ScriptBackend>(std::move(keys));
        backend = owned.get();
        auto starts = std::make_unique<FakeLauncher>();
        launcher = starts.get();
        machine = std::make_unique<pc::Machine>("TEST", std::move(settings), std::move(owned),
                                                std::move(starts));
    }
    pc::Screen& screen() { return machine->screen(); }
    std::string row(int r) { return ScriptBackend::row_text(machine->screen(), r); }
    // The text at (row, col), `width` characters.
    std::string at(int r, int col, int width) {
        return row(r).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
    }

    ScriptBackend* backend;
    FakeLauncher* launcher;
    std::unique_ptr<pc::Machine> machine;
};

// A guarded step that fails `failures` times with error `number`, then succeeds.
struct FlakyStep {
    int number;
    int failures;
    int runs = 0;
    const char* reason = "injected";
    void operator()() {
        ++runs;
        if (runs <= failures) throw pc::Failure(number, reason);
    }
};

inline std::string padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
}

}  // namespace support
