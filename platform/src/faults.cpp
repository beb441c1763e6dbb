#include "pc/faults.h"
