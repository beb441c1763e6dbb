#include "tvx/weibull_db.h"
