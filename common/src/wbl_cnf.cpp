#include "tvx/wbl_cnf.h"
