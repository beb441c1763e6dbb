#include "pc/run.h"
#include "siblings.h"

int main(int argc, char** argv) {
    return pc::run("CTL-MAN", argc, argv, siblings::database_manager);
}
