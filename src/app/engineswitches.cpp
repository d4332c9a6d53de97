#include "engineswitches.h"
