#include "App/Low/Low.h"
#include "App/Side/Side.h"
