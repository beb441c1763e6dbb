/*
 * Runs siblings::database_manager as CTL-MAN; pc::run's result becomes the exit status.
 */
#include "pc/run.h"
#include "siblings.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("CTL-MAN", argc, argv, siblings::database_manager, tvx::check_handoff_block);
}
