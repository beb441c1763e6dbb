/*
 * Passes the command line and the program body to pc::run, whose result becomes the exit status.
 */
#include "lifeplot.h"
#include "pc/run.h"

int main(int argc, char** argv) {
    return pc::run("LIFEPLOT", argc, argv, lifeplot::run);
}
