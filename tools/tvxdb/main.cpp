/*
 * Passes the command line, program name included, and the standard streams to run_command, whose
 * result becomes the exit status.
 */
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
    return tvxdb::run_command(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
