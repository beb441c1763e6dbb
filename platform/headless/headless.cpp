#include "pc/backend.h"
