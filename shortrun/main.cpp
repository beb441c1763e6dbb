/*
 * Passes shortrun::run and the handoff block check to the runtime.
 */
#include "pc/run.h"
#include "shortrun.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("SHORTRUN", argc, argv, shortrun::run, tvx::check_handoff_block);
}
