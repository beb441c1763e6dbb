#include "pc/programs.h"
