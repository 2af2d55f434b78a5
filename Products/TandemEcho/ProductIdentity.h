#pragma once

#include "Core/CProductIdentity.h"

namespace orv {

// The product's names, given to the library at start-up.
const CProductIdentity& getProductIdentity();

} // namespace orv
