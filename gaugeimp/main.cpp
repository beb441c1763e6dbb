/*
 * Passes gaugeimp::run to pc::run and returns its result as exit code.
 */
#include "gaugeimp.h"
#include "pc/run.h"

int main(int argc, char** argv) {
    return pc::run("GAUGEIMP", argc, argv, gaugeimp::run);
}
