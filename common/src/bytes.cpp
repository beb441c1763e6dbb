#include "tvx/bytes.h"
