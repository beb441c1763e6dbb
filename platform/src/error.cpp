#include "pc/error.h"
