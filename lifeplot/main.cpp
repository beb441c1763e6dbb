/*
 * Hands lifeplot::run to pc::run as LIFEPLOT, together with the hand-off block check.
 */
#include "lifeplot.h"
#include "pc/run.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("LIFEPLOT", argc, argv, lifeplot::run, tvx::check_handoff_block);
}
