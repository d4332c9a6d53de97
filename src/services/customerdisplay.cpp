#include "customerdisplay.h"
