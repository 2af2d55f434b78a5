#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CString.h"

namespace orv {

// A string's text as zero-terminated UTF-8, for the duration of one call into
// the system. Up to 64 bytes live inside the object; longer text takes a pool
// block. 8-bit text is taken as ISO 8859-1; codes UTF-8 cannot carry
// (surrogates, above 0x10FFFF) are dropped.
class CUTF8String : public CCheckedObject {
public:
  static constexpr int32_t kInlineBytes = 64;

  explicit CUTF8String(const CString& text) noexcept;
  ~CUTF8String();
  CUTF8String(const CUTF8String&) = delete;
  CUTF8String& operator=(const CUTF8String&) = delete;

  const char* data() const noexcept { return reinterpret_cast<const char*>(mData); }
  operator const char*() const noexcept { return data(); }
  // Bytes held: the encoded bytes plus the terminating zero.
  int32_t size() const noexcept { return mSize; }
  // Encoded bytes without the terminating zero.
  int32_t byteLength() const noexcept { return mSize - 1; }
  bool isInline() const noexcept { return mData == mInline; }

  // Holds n bytes, keeping the first min(size, n): inline up to 64 bytes while
  // inline, else a pool block of exactly n bytes.
  void setLength(int32_t n) noexcept;

private:
  int32_t mSize;
  uint8_t* mData;
  uint8_t mInline[kInlineBytes];
};

} // namespace orv
