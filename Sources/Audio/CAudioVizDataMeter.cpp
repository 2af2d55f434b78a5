#include "Audio/CAudioVizDataMeter.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

CAudioVizDataMeter::CAudioVizDataMeter(const CAudioVizDataMeter& other) noexcept
  : CAudioVizData(kMeter), averageLevel(other.averageLevel), peakLevel(other.peakLevel) {
  copyBase(other);
}

CError* CAudioVizDataMeter::write(COutputStream& out) const noexcept {
  CError* error = CAudioVizData::write(out);
  if (error == nullptr)
    error = out.write(&averageLevel, 8);
  if (error == nullptr)
    error = out.write(&peakLevel, 8);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizDataMeter::read(CInputStream& in) noexcept {
  CError* error = CAudioVizData::read(in);
  if (error == nullptr)
    error = in.read(&averageLevel, 8);
  if (error == nullptr)
    error = in.read(&peakLevel, 8);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

} // namespace orv
