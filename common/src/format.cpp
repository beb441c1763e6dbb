#include "tvx/format.h"
