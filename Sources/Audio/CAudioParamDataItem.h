#pragma once

#include <cstdint>

#include "Core/COrvMemAllocator.h"

namespace orv {

class CError;
class CInputStream;
class COutputStream;

// One string or raw value of an item table. Items live in pool blocks and
// belong to exactly one table; they move between tables only as clones.
class CAudioParamDataItem : public COrvMemAllocator {
public:
  CAudioParamDataItem() noexcept = default;
  virtual ~CAudioParamDataItem();

  // A new item of the same class holding a copy of the value; the caller owns it.
  virtual CAudioParamDataItem* clone() const = 0;
  // The payload of the item in the item table record.
  [[nodiscard]] virtual CError* save(COutputStream& out) const noexcept = 0;
  [[nodiscard]] virtual CError* load(CInputStream& in) noexcept = 0;
  // The record's type value: 1 string, 2 raw.
  virtual int32_t getType() const noexcept = 0;

protected:
  CAudioParamDataItem(const CAudioParamDataItem&) = default;
  CAudioParamDataItem& operator=(const CAudioParamDataItem&) = default;
};

} // namespace orv
