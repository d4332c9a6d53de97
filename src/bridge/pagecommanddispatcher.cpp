#include "pagecommanddispatcher.h"
