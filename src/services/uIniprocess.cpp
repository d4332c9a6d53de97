#include "uIniprocess.h"
