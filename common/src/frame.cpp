#include "tvx/frame.h"
