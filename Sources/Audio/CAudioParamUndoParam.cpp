#include "Audio/CAudioParamUndoParam.h"

namespace orv {

CAudioParamUndoParam::CAudioParamUndoParam(const CAudioParamUndoParam& other)
  : COrvMemAllocator(), entries(other.entries) {}

CAudioParamUndoEntry* CAudioParamUndoParam::findEntry(int32_t group) const noexcept {
  for (CAudioParamUndoEntry* entry : entries) {
    if (entry->group == group)
      return entry;
  }
  return nullptr;
}

} // namespace orv
