#include "Audio/CAudioParamUndoHistory.h"

namespace orv {

CAudioParamUndoHistory::CAudioParamUndoHistory(const CAudioParamUndoHistory& other)
  : COrvMemAllocator(), records(other.records), position(other.position) {}

} // namespace orv
