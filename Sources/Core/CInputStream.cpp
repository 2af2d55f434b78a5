#include "Core/CInputStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPosStream.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"

static_assert(std::endian::native == std::endian::little,
              "stream values are read and written in host byte order");

namespace orv {

namespace {

constexpr int32_t kSkipChunk = 32768;

// Up to 64 bytes on the stack, more from the pool.
class CScratch {
public:
  explicit CScratch(int32_t n) noexcept
      : bytes(n <= int32_t(sizeof(inner)) ? inner : static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(n)))) {}
  ~CScratch() {
    if (bytes != inner)
      COrvMemAllocator::free(bytes);
  }
  CScratch(const CScratch&) = delete;
  CScratch& operator=(const CScratch&) = delete;
  uint8_t* get() noexcept { return bytes; }

private:
  uint8_t* bytes;
  alignas(16) uint8_t inner[64];
};

} // namespace

int64_t CInputStream::bytesLeft(CInputStream& stream) noexcept {
  auto* pos = dynamic_cast<CPosStream*>(&stream);
  if (pos == nullptr)
    return -1;
  int64_t position = 0, size = 0;
  // A stream that cannot tell its position or size has no known rest: -1.
  if (CError* err = pos->getPosition(&position)) {
    CError::release(err);
    return -1;
  }
  if (CError* err = pos->getSize(&size)) {
    CError::release(err);
    return -1;
  }
  return position >= size ? 0 : size - position;
}

const uint8_t* CInputStream::getMemoryPtr() noexcept {
  return nullptr;
}

CError* CInputStream::skip(int32_t count) noexcept {
  if (count <= 0)
    return nullptr;
  const int32_t chunk = std::min(count, kSkipChunk);
  CScratch scratch(chunk);
  while (count > 0) {
    const int32_t n = std::min(count, chunk);
    if (CError* err = read(scratch.get(), n))
      return ORV_ERROR(err);
    count -= n;
  }
  return nullptr;
}

CError* CInputStream::readAvail(void* dest, int32_t* count) noexcept {
  if (*count <= 0) {
    *count = 0;
    return nullptr;
  }
  if (CError* err = read(dest, *count))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CInputStream::readString(CString& s) noexcept {
  s.setLength(0, false);
  s.makeNarrow();
  int32_t n = 0;
  if (CError* err = read(&n, 4))
    return ORV_ERROR(err);
  if (n > kMaxStringBytes)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStream_readString_StringDataTooLong String length %1 too long in readString().",
                     CString::fromInt(n));
  if (n <= 0)
    return nullptr;
  CScratch scratch(n);
  if (CError* err = read(scratch.get(), n))
    return ORV_ERROR(err);
  s.setUTF8(reinterpret_cast<const char*>(scratch.get()), n);
  return nullptr;
}

CError* CInputStream::readBlob(CByteArray& a) noexcept {
  int32_t n = 0;
  if (CError* err = read(&n, 4))
    return ORV_ERROR(err);
  if (n < 0)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputStream_readBlob_NegativeLength Negative blob length %1.",
                     CString::fromInt(n));
  const int64_t left = bytesLeft(*this);
  if (left >= 0 && n > left)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStream_readBlob_TooLong Blob length %1 exceeds the %2 bytes left in the stream.",
                     CString::fromInt(n), CString::fromInt64(left));
  CByteArray data;
  if (left >= 0 || n <= kSkipChunk) {
    data.setLength(n);
    if (CError* err = read(data.data(), n))
      return ORV_ERROR(err);
  } else {
    // The length is not known to be there: grow with the bytes actually read.
    CWriteSeqBuffer collected;
    CScratch scratch(kSkipChunk);
    for (int32_t rest = n; rest > 0;) {
      const int32_t chunk = std::min(rest, kSkipChunk);
      if (CError* err = read(scratch.get(), chunk))
        return ORV_ERROR(err);
      if (CError* err = collected.write(scratch.get(), chunk))
        return ORV_ERROR(err);
      rest -= chunk;
    }
    collected.getData(data);
  }
  a = std::move(data);
  return nullptr;
}

CError* CInputStream::skipBlob() noexcept {
  int32_t n = 0;
  if (CError* err = read(&n, 4))
    return ORV_ERROR(err);
  if (n < 0)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputStream_skipBlob_NegativeLength Negative blob length %1.",
                     CString::fromInt(n));
  if (CError* err = skip(n))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
