#include "Core/CSecond.h"

#include "Core/CFirst.h"
