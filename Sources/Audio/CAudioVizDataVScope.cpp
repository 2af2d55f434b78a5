#include "Audio/CAudioVizDataVScope.h"

#include <cstring>

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv {

CAudioVizDataVScope::CAudioVizDataVScope(const CAudioVizDataVScope& other)
  : CAudioVizData(kVScope), cells(other.cells), gridSizes(other.gridSizes) {
  copyBase(other);
  rebuildGrids(false);
}

CError* CAudioVizDataVScope::write(COutputStream& out) const noexcept {
  const int32_t n = cells.count();
  const int32_t m = gridSizes.count();
  CError* error = CAudioVizData::write(out);
  if (error == nullptr)
    error = out.write(&n, 4);
  if (error == nullptr && n > 0)
    error = out.write(cells.items(), n * 4);
  if (error == nullptr)
    error = out.write(&m, 4);
  if (error == nullptr && m > 0)
    error = out.write(gridSizes.items(), m * 4);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizDataVScope::read(CInputStream& in) noexcept {
  int32_t n = 0;
  int32_t m = 0;
  CError* error = CAudioVizData::read(in);
  if (error == nullptr)
    error = readLength(in, 4, n);
  if (error == nullptr) {
    cells.setCount(n);
    if (n > 0)
      error = in.read(cells.items(), n * 4);
  }
  if (error == nullptr)
    error = readLength(in, 4, m);
  if (error == nullptr) {
    gridSizes.setCount(m);
    if (m > 0)
      error = in.read(gridSizes.items(), m * 4);
  }
  if (error != nullptr)
    return ORV_ERROR(error);
  if (totalCells() != n || !rebuildGrids(false))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioVizDataVScope_read_BadGrids Vector scope grids do not match its %1 cells.",
                     CString::fromInt(n));
  return nullptr;
}

int64_t CAudioVizDataVScope::totalCells() const noexcept {
  int64_t total = 0;
  for (int32_t s : gridSizes) {
    if (s < 0 || s > 65535)
      return -1;
    total += int64_t(s) * s;
    if (total > INT32_MAX)
      return -1;
  }
  return total;
}

bool CAudioVizDataVScope::rebuildGrids(bool resize) {
  const int64_t total = totalCells();
  if (total < 0)
    return false;
  layoutSizes = gridSizes;
  gridStarts.setCount(gridSizes.count());
  int64_t at = 0;
  for (int32_t i = 0; i < gridSizes.count(); ++i) {
    gridStarts[i] = int32_t(at);
    at += int64_t(gridSizes[i]) * gridSizes[i];
  }
  if (resize) {
    cells.setCount(int32_t(total));
    if (total > 0)
      std::memset(cells.items(), 0, size_t(total) * sizeof(uint32_t));
  }
  return true;
}

} // namespace orv
