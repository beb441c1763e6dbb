#include "pc/clock.h"
