/*
 * Runs the same body as CTL-MAN, here named MVG-MAN.
 */
#include "pc/run.h"
#include "siblings.h"

int main(int argc, char** argv) {
    return pc::run("MVG-MAN", argc, argv, siblings::database_manager);
}
