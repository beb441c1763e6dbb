/*
 * Hands shortrun::run to pc::run and returns its result as exit code.
 */
#include "pc/run.h"
#include "shortrun.h"

int main(int argc, char** argv) {
    return pc::run("SHORTRUN", argc, argv, shortrun::run);
}
