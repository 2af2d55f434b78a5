#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"
#include "Audio/CAudioParamUndoEntry.h"

namespace orv {

class CAudioParam;

// One parameter within an undo record: an entry per group, in the order in
// which the groups were first captured, and the elements for which a host
// edit gesture is open under the record.
class CAudioParamUndoParam : public COrvMemAllocator {
public:
  // Key: the element in the upper 32 bits, the group in the lower ones, so
  // keys ascend by element, then by group, and no two elements collide.
  using CGestureMap = CMap<int64_t, CAudioParam*>;

  static int64_t gestureKey(int32_t group, int32_t element) noexcept {
    return int64_t((uint64_t(uint32_t(element)) << 32) | uint32_t(group));
  }
  static int32_t gestureGroup(int64_t key) noexcept { return int32_t(uint32_t(uint64_t(key))); }
  static int32_t gestureElement(int64_t key) noexcept { return int32_t(uint32_t(uint64_t(key) >> 32)); }

  CAudioParamUndoParam() noexcept = default;
  ~CAudioParamUndoParam() = default;
  // A deep copy of the entries; open gestures are not copied.
  CAudioParamUndoParam(const CAudioParamUndoParam& other);
  CAudioParamUndoParam& operator=(const CAudioParamUndoParam&) = delete;

  // The entry of group, or null.
  CAudioParamUndoEntry* findEntry(int32_t group) const noexcept;
  int32_t getEntryCount() const noexcept { return entries.count(); }
  CAudioParamUndoEntry* getEntry(int32_t i) const noexcept { return entries[i]; }

  CPtrArray<CAudioParamUndoEntry> entries;
  CGestureMap openGestures;
};

} // namespace orv
