/*
 * Gives pc::run the import's body and its hand-off block check.
 */
#include "gaugeimp.h"
#include "pc/run.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("GAUGEIMP", argc, argv, gaugeimp::run, tvx::check_handoff_block);
}
