/*
 * Runs plotprn::run under pc::run and returns its result as exit status.
 */
#include "pc/run.h"
#include "plotprn.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("PLOTPRN", argc, argv, plotprn::run, tvx::check_handoff_block);
}
