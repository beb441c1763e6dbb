/*
 * Runs siblings::weibull under the name WEIBULL, returning pc::run's result.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("WEIBULL", argc, argv, siblings::weibull, tvx::check_handoff_block);
}
