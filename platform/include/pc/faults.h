// Injected failures (TALVEX_FAULTS="write=61@3,print=27@1"): the N-th operation of a kind fails
// with the given error number (every one of that kind when @N is missing). "write=kill@3" kills
// the process at the third write instead, as a power cut would, to test what is left on disk.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace pc {

enum class FaultOp { open, read, write, mkdir, rmdir, remove, print, exec, command };
inline constexpr int fault_op_count = 9;

class Faults {
  public:
    Faults() = default;
    // Throws std::invalid_argument naming TALVEX_FAULTS and the bad entry.
    static Faults parse(const std::string& spec);
    // Counts one operation of `op`; throws pc::Failure when it is one that must fail.
    void count(FaultOp op);

  private:
    struct Rule {
        FaultOp op;
        int number;
        long nth;  // 0 = every one
    };
    std::vector<Rule> rules_;
    std::array<long, fault_op_count> counts_{};
};

}  // namespace pc
