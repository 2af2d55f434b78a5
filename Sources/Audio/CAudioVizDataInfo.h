#pragma once

#include "Audio/CAudioVizData.h"
#include "Core/CString.h"

namespace orv {

// Kind 1: a text item and a number, carried unchanged.
class CAudioVizDataInfo : public CAudioVizData {
public:
  CAudioVizDataInfo() noexcept : CAudioVizData(kInfo) {}
  CAudioVizDataInfo(const CAudioVizDataInfo& other);
  ~CAudioVizDataInfo() override = default;

  [[nodiscard]] CError* write(COutputStream& out) const noexcept override;
  [[nodiscard]] CError* read(CInputStream& in) noexcept override;
  int32_t streamSize() const noexcept override;

  CString text;
  int32_t number = 0;
};

} // namespace orv
