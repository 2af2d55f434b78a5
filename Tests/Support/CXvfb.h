#pragma once

// The private X server of the test programs is the test host's.
#include "../../Tools/orvload/CXvfb.h"

namespace orv::test {

using CXvfb = orvload::CXvfb;

} // namespace orv::test
