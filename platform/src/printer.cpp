#include "pc/printer.h"
