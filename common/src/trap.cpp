#include "tvx/trap.h"
