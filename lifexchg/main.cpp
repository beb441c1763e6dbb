/*
 * Runs lifexchg::run through pc::run and returns its result as exit status.
 */
#include "lifexchg.h"
#include "pc/run.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("LIFEXCHG", argc, argv, lifexchg::run, tvx::check_handoff_block);
}
