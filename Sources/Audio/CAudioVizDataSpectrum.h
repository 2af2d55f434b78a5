#pragma once

#include "Audio/CAudioVizData.h"
#include "Core/CArray.h"

namespace orv {

// Kind 3: an array of values and five extra fields, carried unchanged.
// 56 + 8n bytes.
class CAudioVizDataSpectrum : public CAudioVizData {
public:
  static constexpr int32_t kFixedBytes = kBaseBytes + 32;

  CAudioVizDataSpectrum() noexcept : CAudioVizData(kSpectrum) {}
  CAudioVizDataSpectrum(const CAudioVizDataSpectrum& other);
  ~CAudioVizDataSpectrum() override = default;

  [[nodiscard]] CError* write(COutputStream& out) const noexcept override;
  // The values are checked against the bytes left before any is kept.
  [[nodiscard]] CError* read(CInputStream& in) noexcept override;
  int32_t streamSize() const noexcept override { return kFixedBytes + 8 * values.count(); }

  CArray<double, 8> values;
  double extraReal1 = 0.0;
  int32_t extraInt1 = 0;
  int32_t extraInt2 = 0;
  double extraReal2 = 0.0;
  int32_t extraInt3 = 0;
};

} // namespace orv
