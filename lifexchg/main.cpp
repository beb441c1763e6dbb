/*
 * Hands the program body to pc::run and returns its exit code.
 */
#include "lifexchg.h"
#include "pc/run.h"

int main(int argc, char** argv) {
    return pc::run("LIFEXCHG", argc, argv, lifexchg::run);
}
