#include "Core/CObjectEventBridge.h"

namespace orv {

CObjectEventBridge::~CObjectEventBridge() = default;

} // namespace orv
