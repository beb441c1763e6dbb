/*
 * Hands the program body and the hand-off block check to pc::run.
 */
#include "multchrt.h"
#include "pc/run.h"
#include "tvx/handoff.h"

int main(int argc, char** argv) {
    return pc::run("MULTCHRT", argc, argv, multchrt::run, tvx::check_handoff_block);
}
