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
  // Key: element * 256 + group (the group in the low 8 bits).
  using CGestureMap = CMap<int32_t, CAudioParam*>;

  static int32_t gestureKey(int32_t group, int32_t element) noexcept { return element * 256 + (group & 255); }
  static int32_t gestureGroup(int32_t key) noexcept { return key & 255; }
  static int32_t gestureElement(int32_t key) noexcept { return key >> 8; }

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
