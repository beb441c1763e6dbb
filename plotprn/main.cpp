/*
 * Runs plotprn::run under pc::run, whose result becomes the exit status.
 */
#include "pc/run.h"
#include "plotprn.h"

int main(int argc, char** argv) {
    return pc::run("PLOTPRN", argc, argv, plotprn::run);
}
