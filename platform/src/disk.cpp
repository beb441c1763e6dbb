#include "pc/disk.h"
