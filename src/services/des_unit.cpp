#include "des_unit.h"
