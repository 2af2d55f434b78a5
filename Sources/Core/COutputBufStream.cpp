#include "Core/COutputBufStream.h"

#include <cstring>

#include "Core/CError.h"
#include "Core/CString.h"

namespace orv {

namespace {

[[nodiscard]] CError* notOpen() noexcept {
  return ORV_ERROR(nullptr, emptyString, "@orvstr_COutputBufStream_NotOpen The buffered stream has no target.");
}

} // namespace

COutputBufStream::~COutputBufStream() {
  logAndRelease(flush());
}

CError* COutputBufStream::open(COutputStream* t) noexcept {
  if (fill > 0)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_COutputBufStream_open_NoPriorFlushCall A previously opened stream was not flushed.");
  target = t;
  if (buffer.length() < kCapacity)
    buffer.setLength(kCapacity);
  return nullptr;
}

CError* COutputBufStream::writeBuffer() noexcept {
  const int32_t n = fill;
  fill = 0;
  if (target == nullptr)
    return notOpen();
  return target->write(buffer.data(), n); // callers add the location
}

CError* COutputBufStream::flush() noexcept {
  if (fill <= 0)
    return nullptr;
  if (CError* err = writeBuffer())
    return ORV_ERROR(err);
  return nullptr;
}

CError* COutputBufStream::write(const void* src, int32_t count) noexcept {
  if (count < 0)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_COutputBufStream_write_NegativeCount Negative byte count %1.",
                     CString::fromInt(count));
  if (count == 0)
    return nullptr;
  if (target == nullptr)
    return notOpen();
  const int32_t capacity = buffer.length();
  const int32_t room = capacity - fill;
  auto* bytes = static_cast<const uint8_t*>(src);
  if (room >= count) {
    std::memcpy(buffer.data() + fill, bytes, size_t(count));
    fill += count;
    return nullptr;
  }
  std::memcpy(buffer.data() + fill, bytes, size_t(room));
  fill = capacity;
  bytes += room;
  count -= room;
  if (CError* err = writeBuffer())
    return ORV_ERROR(err);
  if (count < capacity) {
    std::memcpy(buffer.data(), bytes, size_t(count));
    fill = count;
    return nullptr;
  }
  if (CError* err = target->write(bytes, count))
    return ORV_ERROR(err);
  return nullptr;
}

template <typename Unit>
CError* COutputBufStream::writeUTF8(const Unit* text, bool withNul) noexcept {
  // A byte is one code point (at most 2 bytes encoded); a wide unit up to 4.
  constexpr int32_t widest = sizeof(Unit) == 1 ? 2 : 4;
  if (target == nullptr)
    return notOpen();
  const int32_t capacity = buffer.length();
  for (const Unit* p = text; *p != 0; ++p) {
    if (capacity - fill < widest) {
      if (CError* err = writeBuffer())
        return ORV_ERROR(err);
    }
    fill += encodeUTF8(uint32_t(*p), buffer.data() + fill);
  }
  if (withNul) {
    if (fill == capacity) {
      if (CError* err = writeBuffer())
        return ORV_ERROR(err);
    }
    buffer[fill++] = 0;
  }
  return nullptr;
}

CError* COutputBufStream::writeNarrowUTF8(const char* text, bool withNul) noexcept {
  return writeUTF8(reinterpret_cast<const uint8_t*>(text), withNul);
}

CError* COutputBufStream::writeWideUTF8(const uint32_t* text, bool withNul) noexcept {
  return writeUTF8(text, withNul);
}

} // namespace orv
