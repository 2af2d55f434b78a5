#pragma once

#include <cstdint>

#include "Audio/CAudioParamFormat.h"

namespace orv {

class CAudioParamChangeBuffer;
class CAudioParamData;
class CError;
class CInputStream;
class COutputStream;

// One change of a parameter's values: count elements of one group from start
// on, or the whole storage (group kWholeStorage). A plain value: it owns
// nothing that its pointers name.
class CAudioParamChange {
public:
  // The group that addresses the whole storage.
  static constexpr int32_t kWholeStorage = 9999;
  // Group indices are below the whole-storage group.
  static constexpr int32_t kMaxGroups = kWholeStorage;
  // Most doubles a change read from a stream may reach in its group
  // ((start + count) * element size); an element size never exceeds it.
  static constexpr int64_t kMaxRunValues = int64_t(1) << 18;
  static constexpr int32_t kHeaderBytes = 32;

  CAudioParamFormat getFormat() const noexcept {
    return {elementSize, dataType, isSingleGroup, isSingleElement};
  }
  void setFormat(const CAudioParamFormat& format) noexcept {
    elementSize = format.elementSize;
    dataType = format.dataType;
    isSingleGroup = format.isSingleGroup;
    isSingleElement = format.isSingleElement;
  }

  // The change record: group, start, count, truncate, the value format as
  // eight int32, then count * elementSize doubles, or count ids followed by
  // an item table record holding just those items under the ids 1..count.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Reads a change record; values and items then point into buffer and source
  // is set. The record is checked (format, group, start and count, the data
  // against the bytes left, every id against the record's table) before
  // anything is kept: a failure leaves this record and the buffer unchanged.
  [[nodiscard]] CError* load(CInputStream& in, CAudioParamChangeBuffer& buffer, void* source) noexcept;

  int32_t group = 0;
  int32_t start = 0;
  int32_t count = 0;
  // After the write the group ends at start + count.
  bool truncate = false;
  // Who makes the change; compared for identity only, never written.
  void* source = nullptr;
  int32_t elementSize = 1;
  int32_t dataType = CAudioParamFormat::kFloat;
  bool isSingleGroup = false;
  bool isSingleElement = false;
  // count * elementSize doubles in element order, or count item ids; may be
  // null when count is 0.
  const double* values = nullptr;
  // The table that the ids name (string and raw).
  const CAudioParamData* items = nullptr;
};

} // namespace orv
