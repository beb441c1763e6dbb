#include "pc/machine.h"
