#include "lifeplot.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
    return pc::run("LIFEPLOT", argc, argv, lifeplot::run);
}
