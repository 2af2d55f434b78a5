#pragma once

#include "Platform/CLow.h"
#include "Audio/CHigh.h"
// #include "Audio/CHigh.h" in a comment is no include.
/*
#include "Audio/CHigh.h"
*/
#include <vector>

struct CMiddle {};
