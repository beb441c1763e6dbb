/*
 * Hands lifemenu::run to pc::run as LIFEMENU, together with the hand-off block check.
 */
#include "lifemenu.h"
#include "pc/run.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("LIFEMENU", argc, argv, lifemenu::run, tvx::check_handoff_block);
}
