#pragma once

#include "Platform/CLow.h"

struct CHigh {};
