#include "Core/CPersistentThreadBase.h"

namespace orv {

CPersistentThreadBase::~CPersistentThreadBase() = default;

} // namespace orv
