/*
 * Runs the Weibull library listing under the program name WEIBULL.
 */
#include "pc/run.h"
#include "siblings.h"

int main(int argc, char** argv) {
    return pc::run("WEIBULL", argc, argv, siblings::weibull);
}
