#include "pc/settings.h"
