#include "pc/keyboard.h"
