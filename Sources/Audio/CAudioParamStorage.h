#pragma once

#include <cstdint>

#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamFormat.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

namespace orv {

class CAudioParamChange;
class CAudioParamRangeInfo;
class CError;
class CInputStream;
class COutputStream;

// The values of one parameter: groups of elements, each element elementSize
// doubles, or one item id of the storage's own item table for string and raw
// data. The defaults row makes up elements that a change skips over. No lock:
// its owner serialises access. Blocks come from the pool.
class CAudioParamStorage : public CCheckedObject {
public:
  CAudioParamStorage() noexcept = default;
  ~CAudioParamStorage();
  CAudioParamStorage(const CAudioParamStorage&) = delete;
  CAudioParamStorage& operator=(const CAudioParamStorage&) = delete;

  // An item id kept in a double (see CAudioParamData::toItemId).
  static int32_t toItemId(double value) noexcept { return CAudioParamData::toItemId(value); }

  CAudioParamFormat getFormat() const noexcept {
    return {elementSize, dataType, isSingleGroup, isSingleElement};
  }
  bool hasItems() const noexcept { return dataType != CAudioParamFormat::kFloat; }

  // Drops every group, the defaults row and every item (ids restart at 1),
  // then takes the format.
  void setFormat(const CAudioParamFormat& format);
  // Like setFormat, keeping the format.
  void clear() noexcept;
  // New groups are empty; dropped groups release their items and arrays.
  void setGroupCount(int32_t n);
  // Makes group g (which exists) n elements long; the array becomes exactly
  // n * elementSize doubles and keeps its leading values.
  void resizeGroup(int32_t g, int32_t n);

  // Applies a change. A whole-storage change first takes its format and its
  // values as the defaults row, then writes group 0. Other changes apply only
  // with a format equal to the storage's. Elements between the group's end
  // and the change's start come from the defaults row. The change may name
  // this storage's item table and defaults row, but not its groups.
  void assign(const CAudioParamChange& change);

  // n doubles (n / elementSize elements); item ids are cloned from items.
  void setDefaultsRow(const double* values, int32_t n, const CAudioParamData* from);
  void setDefaultsRow(const CArray<double, 8>& values, const CAudioParamData* from);
  // The defaults row becomes group 0 (the same ids), or empty without groups.
  void refreshDefaults();
  // Re-initialises with an information's format from its default storage;
  // group -1 for all groups, lastElement -1 for all elements.
  void resetToDefaults(const CAudioParamFormat& format, const CAudioParamStorage& defaults, int32_t group = -1,
                       int32_t lastElement = -1);
  // Clamps every component into the information's range (the bounds are
  // swapped when the minimum is above the maximum); NaN stays NaN.
  void clampToRange(const CAudioParamRangeInfo& info) noexcept;

  // The storage record of all groups (group -1) or of one group, written as
  // a storage of one group. Item ids are renumbered 1..N in group and
  // element order.
  [[nodiscard]] CError* save(COutputStream& out, int32_t group = -1) const noexcept;
  // Reads a storage record of this storage's element size and data type.
  // The record is read and checked completely before the storage changes, so
  // a failure leaves it as it was; the defaults row and its items stay.
  [[nodiscard]] CError* load(CInputStream& in) noexcept;

  int32_t getGroupCount() const noexcept { return groupCount; }
  // 0 for a group that does not exist.
  int32_t getElementCount(int32_t g) const noexcept {
    return g >= 0 && g < groupCount ? counts[g] : 0;
  }
  double* getGroup(int32_t g) noexcept { return g >= 0 && g < groupCount ? groups[g] : nullptr; }
  const double* getGroup(int32_t g) const noexcept { return g >= 0 && g < groupCount ? groups[g] : nullptr; }
  // Elements in the defaults row.
  int32_t getDefaultsCount() const noexcept { return defaultsRow.count() / (elementSize > 0 ? elementSize : 1); }
  // The double of component c of element e of the defaults row: element e
  // when the row has it, else element 0; null when the row is empty.
  const double* getDefaultElement(int32_t e) const noexcept;

  int32_t elementSize = 1;
  int32_t dataType = CAudioParamFormat::kFloat;
  bool isSingleGroup = false;
  bool isSingleElement = false;
  CAudioParamData items;
  CArray<double*, 8> groups;
  CArray<int32_t, 16> counts;
  int32_t groupCount = 0;
  bool hasFormat = false;
  CArray<double, 8> defaultsRow;

private:
  // Fills elements from..to-1 of group g from the defaults row.
  void fillFromDefaults(int32_t g, int32_t from, int32_t to);
  void removeItems(int32_t g, int32_t from, int32_t to) noexcept;
  // Removes every element's item and empties every group.
  void releaseValueItems() noexcept;
  void applyRun(int32_t g, const CAudioParamChange& change);
  void swapGroups(CAudioParamStorage& other) noexcept;
};

} // namespace orv
