/*
 * Passes multchrt::run to pc::run under the program name MULTCHRT.
 */
#include "multchrt.h"
#include "pc/run.h"

int main(int argc, char** argv) {
    return pc::run("MULTCHRT", argc, argv, multchrt::run);
}
