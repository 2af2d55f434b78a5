#pragma once

#include "Audio/CAudioParamDataItem.h"
#include "Core/CByteArray.h"

namespace orv {

// A block of bytes; its payload is a stream blob. Up to 64 bytes live inside
// the item.
class CAudioParamDataItemRaw : public CAudioParamDataItem {
public:
  static constexpr int32_t kType = 2;

  CAudioParamDataItemRaw() noexcept = default;
  ~CAudioParamDataItemRaw() override;

  CAudioParamDataItem* clone() const override;
  [[nodiscard]] CError* save(COutputStream& out) const noexcept override;
  // The blob reader refuses negative lengths and lengths beyond the data.
  [[nodiscard]] CError* load(CInputStream& in) noexcept override;
  int32_t getType() const noexcept override { return kType; }

  CByteArray bytes;

private:
  CAudioParamDataItemRaw(const CAudioParamDataItemRaw&) = default;
};

} // namespace orv
