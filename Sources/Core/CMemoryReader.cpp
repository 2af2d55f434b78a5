#include "Core/CMemoryReader.h"

#include <cstring>

#include "Core/CError.h"
#include "Core/CString.h"

namespace orv {

CMemoryReader::CMemoryReader(const void* d, int32_t n) noexcept
    : data(static_cast<const uint8_t*>(d)), size(n < 0 || d == nullptr ? 0 : n), position(0) {}

// Positions and counts are compared in 64 bits so that no sum overflows.
CError* CMemoryReader::skip(int32_t count) noexcept {
  if (count < 0 || int64_t(position) + count > size)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CMemoryReader_skip_EOF Premature end of memory resource while skipping (pos %1, count "
                     "%2, size %3).",
                     CString::fromInt(position), CString::fromInt(count), CString::fromInt(size));
  position += count;
  return nullptr;
}

CError* CMemoryReader::read(void* dest, int32_t count) noexcept {
  if (count < 0 || int64_t(position) + count > size)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CMemoryReader_read_EOF Premature end of memory resource while reading (pos %1, count "
                     "%2, size %3).",
                     CString::fromInt(position), CString::fromInt(count), CString::fromInt(size));
  if (count > 0) {
    std::memcpy(dest, data + position, size_t(count));
    position += count;
  }
  return nullptr;
}

CError* CMemoryReader::readAvail(void* dest, int32_t* count) noexcept {
  int32_t n = *count < 0 ? 0 : *count;
  if (int64_t(position) + n > size)
    n = size - position;
  if (n > 0) {
    std::memcpy(dest, data + position, size_t(n));
    position += n;
  }
  *count = n;
  return nullptr;
}

CError* CMemoryReader::getPosition(int64_t* p) noexcept {
  *p = position;
  return nullptr;
}

CError* CMemoryReader::setPosition(int64_t p) noexcept {
  if (p < 0 || p > size)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CMemoryReader_setPosition_seek Positioning beyond memory resource end (newpos %1, size "
                     "%2).",
                     CString::fromInt64(p), CString::fromInt(size));
  position = int32_t(p);
  return nullptr;
}

CError* CMemoryReader::getSize(int64_t* s) noexcept {
  *s = size;
  return nullptr;
}

} // namespace orv
