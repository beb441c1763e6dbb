/*
 * Runs siblings::kx_man as KX-MAN and returns what pc::run returns.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("KX-MAN", argc, argv, siblings::kx_man, tvx::check_handoff_block);
}
