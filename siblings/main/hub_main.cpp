/*
 * Hands siblings::hub_main to pc::run as HUB-MAIN, with the hand-off block check.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("HUB-MAIN", argc, argv, siblings::hub_main, tvx::check_handoff_block);
}
