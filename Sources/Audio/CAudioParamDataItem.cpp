#include "Audio/CAudioParamDataItem.h"

namespace orv {

CAudioParamDataItem::~CAudioParamDataItem() = default;

} // namespace orv
