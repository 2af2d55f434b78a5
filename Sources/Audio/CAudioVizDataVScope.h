#pragma once

#include <cstdint>

#include "Audio/CAudioVizData.h"
#include "Core/CArray.h"

namespace orv {

// Kind 4: a vector-scope image, one square grid of 32-bit cells per entry
// of gridSizes, stored one after the other (grid i starts at the sum of the
// squares of the sizes before it). 32 + 4n + 4m bytes.
class CAudioVizDataVScope : public CAudioVizData {
public:
  static constexpr int32_t kFixedBytes = kBaseBytes + 8;

  CAudioVizDataVScope() noexcept : CAudioVizData(kVScope) {}
  CAudioVizDataVScope(const CAudioVizDataVScope& other);
  ~CAudioVizDataVScope() override = default;

  [[nodiscard]] CError* write(COutputStream& out) const noexcept override;
  // Refuses lengths that do not fit the bytes left, negative grid sizes and
  // cells that are not exactly the grids' squares.
  [[nodiscard]] CError* read(CInputStream& in) noexcept override;
  int32_t streamSize() const noexcept override { return kFixedBytes + 4 * cells.count() + 4 * gridSizes.count(); }

  // Lays the grids out from gridSizes; resize makes cells exactly the
  // grids' total, all zero. False (and nothing laid out) when a size is
  // negative or the total does not fit in int32.
  bool rebuildGrids(bool resize);
  // The cells the grids need, or -1 when the sizes cannot be laid out.
  int64_t totalCells() const noexcept;

  CArray<uint32_t, 16> cells;
  CArray<int32_t, 16> gridSizes;
  CArray<int32_t, 8> gridStarts;
  CArray<int32_t, 16> layoutSizes;
};

} // namespace orv
