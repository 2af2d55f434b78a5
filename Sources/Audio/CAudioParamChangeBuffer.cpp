#include "Audio/CAudioParamChangeBuffer.h"

namespace orv {

CAudioParamChangeBuffer::~CAudioParamChangeBuffer() = default;

} // namespace orv
