#include "Core/CFirst.h"

#include "Core/CSecond.h"
