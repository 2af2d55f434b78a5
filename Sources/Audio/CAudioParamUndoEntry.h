#pragma once

#include <cstdint>

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamFormat.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CAudioParamStorage;

// One group of one parameter within an undo record: the group's elements
// before the first change and after the last one. String and raw values are
// ids of the entry's own item table, so the states outlive the items of the
// parameter's table. Up to 8 doubles per state stay inside the entry.
class CAudioParamUndoEntry : public COrvMemAllocator {
public:
  // The format is taken from the storage; both states start empty.
  CAudioParamUndoEntry(int32_t group, const CAudioParamStorage& values) noexcept;
  ~CAudioParamUndoEntry() = default;
  // A deep copy: states and items (under the same ids).
  CAudioParamUndoEntry(const CAudioParamUndoEntry& other);
  CAudioParamUndoEntry& operator=(const CAudioParamUndoEntry&) = delete;

  CAudioParamFormat getFormat() const noexcept {
    return {elementSize, dataType, isSingleGroup, isSingleElement};
  }
  bool hasItems() const noexcept { return dataType != CAudioParamFormat::kFloat; }

  // The group's elements in values (none when absent, when the storage has no
  // format yet or does not have the group).
  void captureBefore(const CAudioParamStorage& values, bool absent);
  // Replaces the after state; nothing when the storage's format differs from
  // the entry's.
  void captureAfter(const CAudioParamStorage& values, bool absent);
  // Takes the after state of other (which has this entry's format) as copies.
  void takeAfterFrom(const CAudioParamUndoEntry& other);

  // Elements of group in values as the capture sees them.
  static int32_t sourceCount(int32_t group, const CAudioParamStorage& values, bool absent) noexcept;

  int32_t group;
  int32_t elementSize;
  int32_t dataType;
  bool isSingleGroup;
  bool isSingleElement;
  int32_t beforeCount = 0;
  int32_t afterCount = 0;
  CArray<double, 8> before;
  CArray<double, 8> after;
  CAudioParamData items;

private:
  // Fills state with count elements of (values, from); item ids are cloned
  // into the entry's table.
  void copyState(CArray<double, 8>& state, int32_t count, const double* from, const CAudioParamData* fromItems);
  void releaseItems(const CArray<double, 8>& state) noexcept;
};

} // namespace orv
