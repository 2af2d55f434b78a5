#pragma once

#include <cstdint>

#include "Audio/CAudioParamDataItem.h"
#include "Core/CCheckedObject.h"
#include "Core/CMap.h"

namespace orv {

class CByteArray;
class CError;
class CInputStream;
class COutputStream;
class CString;

// The item table of string and raw values: items by int32 id, ids counted
// from 1. The table owns its items; values move between tables only as
// clones under new ids. No lock: its owner serialises access.
class CAudioParamData : public CCheckedObject {
public:
  using CItemMap = CMap<int32_t, CAudioParamDataItem*, true>;

  // An item id kept in a double: rounded half away from zero, saturating to
  // int32, NaN giving 0.
  static int32_t toItemId(double value) noexcept;

  CAudioParamData() noexcept = default;
  ~CAudioParamData() = default;
  CAudioParamData(const CAudioParamData&) = delete;
  CAudioParamData& operator=(const CAudioParamData&) = delete;
  CAudioParamData(CAudioParamData&& other) noexcept;
  CAudioParamData& operator=(CAudioParamData&& other) noexcept;

  // Clones the item sourceId of source (which may be this table) under a new
  // id and returns it; 0, and nothing added, when source does not hold it.
  int32_t addItem(int32_t sourceId, const CAudioParamData& source);
  // addItem, or a new empty item of dataType (1 string, else raw) when
  // source is null or does not hold sourceId. Never 0.
  int32_t addItemOrEmpty(int32_t sourceId, const CAudioParamData* source, int32_t dataType);
  // Deletes the item; nothing when there is none.
  void removeItem(int32_t id) noexcept;

  int32_t addString(const CString& text);
  // The text of a string item, else the shared empty string.
  const CString& getString(int32_t id) const noexcept;
  // Takes over the array's bytes; the array is left empty.
  int32_t addRaw(CByteArray& bytes);
  int32_t addRawCopy(const CByteArray& bytes);
  int32_t addEmptyRaw();
  // The bytes of a raw item, else a shared empty array.
  const CByteArray& getRaw(int32_t id) const noexcept;

  // Puts the item under id, deleting one that was there; the table owns it.
  void putItem(int32_t id, CAudioParamDataItem* item);
  CAudioParamDataItem* getItem(int32_t id) const noexcept;
  bool hasItem(int32_t id) const noexcept { return items.find(id) != nullptr; }
  int32_t getCount() const noexcept { return items.count(); }
  int32_t getLastId() const noexcept { return lastId; }
  const CItemMap& getItems() const noexcept { return items; }

  // An exact copy of other: every item cloned under its id, the last id copied.
  void assign(const CAudioParamData& other);
  // Deletes every item; the next id is 1 again.
  void clear() noexcept;
  void swap(CAudioParamData& other) noexcept;

  // The item table record: count, then id, type and payload per item in
  // ascending id order.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Clears the table and reads a record into it. Counts below 1 give an empty
  // table; a count beyond the data, an id below 1 or an unknown type fails.
  // After a failure the items read before it stay.
  [[nodiscard]] CError* load(CInputStream& in) noexcept;

  // Smallest record of one item: id, type and a length.
  static constexpr int32_t kMinItemBytes = 12;

private:
  int32_t nextId() noexcept;

  int32_t lastId = 0;
  CItemMap items;
};

} // namespace orv
