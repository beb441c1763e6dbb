#include "pc/screen.h"
