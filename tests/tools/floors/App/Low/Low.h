#pragma once

#include "App/High/High.h"
