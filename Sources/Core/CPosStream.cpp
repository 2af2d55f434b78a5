#include "Core/CPosStream.h"

#include <cstdint>

#include "Core/CError.h"

namespace orv {

CError* CPosStream::getPositionInt(int32_t* position) noexcept {
  int64_t value = 0;
  if (CError* err = getPosition(&value))
    return ORV_ERROR(err);
  if (value < 0 || value > INT32_MAX)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CPosStream_getPositionInt_Greater2GB The size of the stream is above allowed 2 GB.");
  *position = int32_t(value);
  return nullptr;
}

CError* CPosStream::getSizeInt(int32_t* size) noexcept {
  int64_t value = 0;
  if (CError* err = getSize(&value))
    return ORV_ERROR(err);
  if (value < 0 || value > INT32_MAX)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CPosStream_getSizeInt_Greater2GB The size of the stream is above allowed 2 GB.");
  *size = int32_t(value);
  return nullptr;
}

} // namespace orv
