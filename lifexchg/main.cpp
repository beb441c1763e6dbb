#include "lifexchg.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    return pc::run("LIFEXCHG", argc, argv, lifexchg::run);
}
