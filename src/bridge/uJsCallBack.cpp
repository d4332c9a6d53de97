#include "uJsCallBack.h"
