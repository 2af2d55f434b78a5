#pragma once

#include "Audio/CAudioVizData.h"

namespace orv {

// Kind 0: a level meter's reading, its RMS and peak levels as linear
// amplitudes (both inverted for an inverted meter). 40 bytes.
class CAudioVizDataMeter : public CAudioVizData {
public:
  static constexpr int32_t kBytes = kBaseBytes + 16;

  CAudioVizDataMeter() noexcept : CAudioVizData(kMeter) {}
  CAudioVizDataMeter(const CAudioVizDataMeter& other) noexcept;
  ~CAudioVizDataMeter() override = default;

  [[nodiscard]] CError* write(COutputStream& out) const noexcept override;
  [[nodiscard]] CError* read(CInputStream& in) noexcept override;
  int32_t streamSize() const noexcept override { return kBytes; }

  double averageLevel = 0.0;
  double peakLevel = 0.0;
};

} // namespace orv
