#include "payamount.h"
