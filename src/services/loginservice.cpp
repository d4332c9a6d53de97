#include "loginservice.h"
