#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

// PP is a host command, so unlike the suite's programs it takes its file names from argv.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return pc::run(
        "PP", argc, argv, [&](pc::Machine& m) { return siblings::pp(m, args); },
        tvx::check_handoff_block);
}
