/*
 * Passes lifemenu::run to pc::run and returns its result as exit code.
 */
#include "lifemenu.h"
#include "pc/run.h"

int main(int argc, char** argv) {
    return pc::run("LIFEMENU", argc, argv, lifemenu::run);
}
