#pragma once

#include "Audio/CAudioParamDataItem.h"
#include "Core/CString.h"

namespace orv {

// A text item; its payload is a stream string.
class CAudioParamDataItemString : public CAudioParamDataItem {
public:
  static constexpr int32_t kType = 1;

  CAudioParamDataItemString() noexcept = default;
  explicit CAudioParamDataItemString(const CString& value) noexcept : text(value) {}
  ~CAudioParamDataItemString() override;

  CAudioParamDataItem* clone() const override;
  // Writes the text unchanged (an empty text as length 0).
  [[nodiscard]] CError* save(COutputStream& out) const noexcept override;
  // A text of exactly one blank reads as the empty text.
  [[nodiscard]] CError* load(CInputStream& in) noexcept override;
  int32_t getType() const noexcept override { return kType; }

  CString text;

private:
  CAudioParamDataItemString(const CAudioParamDataItemString&) = default;
};

} // namespace orv
