/*
 * Starts siblings::kx_ent through pc::run, which also gets the hand-off check.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("KX-ENT", argc, argv, siblings::kx_ent, tvx::check_handoff_block);
}
