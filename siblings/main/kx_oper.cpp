/*
 * Passes siblings::kx_oper and the hand-off block check to pc::run.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("KX-OPER", argc, argv, siblings::kx_oper, tvx::check_handoff_block);
}
