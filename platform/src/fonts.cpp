#include "pc/fonts.h"
