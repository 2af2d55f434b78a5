#pragma once

#include <cstdint>

#include "Audio/CAudioParamUndoData.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {

// An undo history: owned records, oldest first, and the position, the
// number of records applied (0 to the record count). The records from the
// position on are the redo tail.
class CAudioParamUndoHistory : public COrvMemAllocator {
public:
  CAudioParamUndoHistory() noexcept = default;
  // Records are destroyed last to first.
  ~CAudioParamUndoHistory() { records.clear(); }
  // A deep copy of every record and the position.
  CAudioParamUndoHistory(const CAudioParamUndoHistory& other);
  CAudioParamUndoHistory& operator=(const CAudioParamUndoHistory&) = delete;

  int32_t getCount() const noexcept { return records.count(); }
  CAudioParamUndoData* getRecord(int32_t i) const noexcept { return records[i]; }

  CPtrArray<CAudioParamUndoData> records;
  int32_t position = 0;
};

} // namespace orv
