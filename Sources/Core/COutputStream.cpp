#include "Core/COutputStream.h"

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

constexpr int32_t kChunkBytes = 512;

// Encodes text into a stack chunk that goes to write() whenever it cannot take
// the next character; multi-byte characters need `room` free bytes.
template <class Unit>
[[nodiscard]] CError* writeChunked(COutputStream& out, const Unit* text, bool withNul, int32_t room) noexcept {
  uint8_t chunk[kChunkBytes];
  int32_t fill = 0;
  for (;; ++text) {
    const uint32_t c = uint32_t(*text);
    if (c == 0)
      break;
    uint8_t bytes[4];
    const int32_t n = COutputStream::encodeUTF8(c, bytes);
    if (n == 0)
      continue;
    if (n == 1 ? fill == kChunkBytes : kChunkBytes - fill < room) {
      if (CError* err = out.write(chunk, fill))
        return ORV_ERROR(err);
      fill = 0;
    }
    for (int32_t i = 0; i < n; ++i)
      chunk[fill++] = bytes[i];
  }
  if (withNul) {
    if (fill == kChunkBytes) {
      if (CError* err = out.write(chunk, fill))
        return ORV_ERROR(err);
      fill = 0;
    }
    chunk[fill++] = 0;
  }
  if (fill > 0) {
    if (CError* err = out.write(chunk, fill))
      return ORV_ERROR(err);
  }
  return nullptr;
}

} // namespace

CError* COutputStream::writeNarrowUTF8(const char* text, bool withNul) noexcept {
  return writeChunked(*this, reinterpret_cast<const uint8_t*>(text), withNul, 2);
}

CError* COutputStream::writeWideUTF8(const uint32_t* text, bool withNul) noexcept {
  return writeChunked(*this, text, withNul, 4);
}

CError* COutputStream::writeString(const CString& s) noexcept {
  CWriteSeqBuffer encoded;
  if (CError* err = s.isWide() ? encoded.writeWideUTF8(s.wideData(), false)
                               : encoded.writeNarrowUTF8(s.narrowData(), false))
    return ORV_ERROR(err);
  const int32_t n = encoded.getSize();
  if (CError* err = write(&n, 4))
    return ORV_ERROR(err);
  if (CError* err = encoded.writeTo(*this))
    return ORV_ERROR(err);
  return nullptr;
}

CError* COutputStream::writeBlob(const CByteArray& a) noexcept {
  const int32_t n = a.length();
  if (CError* err = write(&n, 4))
    return ORV_ERROR(err);
  if (CError* err = write(a.data(), n))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
