#include "Audio/CAudioVizDataSpectrum.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

CAudioVizDataSpectrum::CAudioVizDataSpectrum(const CAudioVizDataSpectrum& other)
  : CAudioVizData(kSpectrum), values(other.values), extraReal1(other.extraReal1), extraInt1(other.extraInt1),
    extraInt2(other.extraInt2), extraReal2(other.extraReal2), extraInt3(other.extraInt3) {
  copyBase(other);
}

CError* CAudioVizDataSpectrum::write(COutputStream& out) const noexcept {
  const int32_t n = values.count();
  CError* error = CAudioVizData::write(out);
  if (error == nullptr)
    error = out.write(&n, 4);
  if (error == nullptr && n > 0)
    error = out.write(values.items(), n * 8);
  if (error == nullptr)
    error = out.write(&extraReal1, 8);
  if (error == nullptr)
    error = out.write(&extraInt1, 4);
  if (error == nullptr)
    error = out.write(&extraInt2, 4);
  if (error == nullptr)
    error = out.write(&extraReal2, 8);
  if (error == nullptr)
    error = out.write(&extraInt3, 4);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizDataSpectrum::read(CInputStream& in) noexcept {
  int32_t n = 0;
  CError* error = CAudioVizData::read(in);
  if (error == nullptr)
    error = readLength(in, 8, n);
  if (error == nullptr) {
    values.setCount(n);
    if (n > 0)
      error = in.read(values.items(), n * 8);
  }
  if (error == nullptr)
    error = in.read(&extraReal1, 8);
  if (error == nullptr)
    error = in.read(&extraInt1, 4);
  if (error == nullptr)
    error = in.read(&extraInt2, 4);
  if (error == nullptr)
    error = in.read(&extraReal2, 8);
  if (error == nullptr)
    error = in.read(&extraInt3, 4);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

} // namespace orv
