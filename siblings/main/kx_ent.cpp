#include "pc/run.h"
#include "siblings.h"

int main(int argc, char** argv) {
    return pc::run("KX-ENT", argc, argv, siblings::kx_ent);
}
