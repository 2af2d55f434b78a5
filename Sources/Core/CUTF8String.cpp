#include "Core/CUTF8String.h"

#include <cstring>

#include "Core/COrvMemAllocator.h"

namespace orv {

namespace {
constexpr int64_t kMaxBytes = 0x7FFFFFFF;
}

CUTF8String::CUTF8String(const CString& text) noexcept : mSize(0), mData(mInline) {
  setLength(text.length());
  int32_t i = 0;
  auto finish = [&] {
    if (mSize > i)
      mSize = i + 1;
    else
      setLength(i + 1);
    mData[i] = 0;
  };
  for (int32_t k = 0;; ++k) {
    const uint32_t c = text.charAt(k);
    if (c == 0) {
      finish();
      return;
    }
    int32_t bytes;
    if (c <= 0x7F)
      bytes = 1;
    else if (c <= 0x7FF)
      bytes = 2;
    else if (c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFF))
      bytes = 3;
    else if (c >= 0x10000 && c <= 0x10FFFF)
      bytes = 4;
    else
      continue; // not representable
    if (int64_t(i) + bytes >= kMaxBytes) {
      finish(); // no room left for a terminated text: stop here
      return;
    }
    if (mSize < i + bytes) {
      int64_t size = mSize;
      while (size < i + bytes)
        size += size * 10 / 16 + 1;
      setLength(int32_t(size < kMaxBytes ? size : kMaxBytes));
    }
    uint8_t* out = mData + i;
    switch (bytes) {
    case 1:
      out[0] = uint8_t(c);
      break;
    case 2:
      out[0] = uint8_t(0xC0 | (c >> 6));
      out[1] = uint8_t(0x80 | (c & 0x3F));
      break;
    case 3:
      out[0] = uint8_t(0xE0 | (c >> 12));
      out[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      out[2] = uint8_t(0x80 | (c & 0x3F));
      break;
    default:
      out[0] = uint8_t(0xF0 | (c >> 18));
      out[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
      out[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      out[3] = uint8_t(0x80 | (c & 0x3F));
      break;
    }
    i += bytes;
  }
}

CUTF8String::~CUTF8String() {
  if (!isInline())
    COrvMemAllocator::free(mData);
}

void CUTF8String::setLength(int32_t n) noexcept {
  if (n < 0)
    n = 0;
  if (isInline()) {
    if (n > kInlineBytes) {
      auto* block = static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(n)));
      std::memcpy(block, mInline, size_t(mSize < n ? mSize : n));
      mData = block;
    }
  } else {
    mData = static_cast<uint8_t*>(COrvMemAllocator::reallocate(mData, uint64_t(n)));
  }
  mSize = n;
}

} // namespace orv
