#include "Core/CString.h"

namespace orv {

namespace {

// Reads UTF-8 from [p, end) (end null: up to a zero byte). A zero byte in any
// position ends the text.
template <bool Counted>
void decodeUTF8(CString& s, const uint8_t* p, const uint8_t* end) noexcept {
  s.setLength(0, false);
  if (s.isWide())
    s.makeNarrow();
  if (p == nullptr)
    return;
  int32_t count = 0;
  while (!(Counted && p >= end) && *p != 0) {
    uint32_t c = 0;
    p += CString::decodeUTF8Char(p, Counted ? end : nullptr, c);
    if (count == s.length())
      s.setLength(count + 32, true);
    if (c > 255 && !s.isWide())
      s.makeWide(count);
    s.setCharAt(count, c);
    ++count;
  }
  s.setLength(count, true);
}

} // namespace

int32_t CString::decodeUTF8Char(const uint8_t* p, const uint8_t* end, uint32_t& code,
                                bool* valid) noexcept {
  const uint32_t b = p[0];
  int32_t follow = 0;
  uint32_t c = 0;
  uint32_t least = 0;
  if (b < 0x80) {
    code = b;
    if (valid != nullptr)
      *valid = true;
    return 1;
  }
  if (b >= 0xC0 && b <= 0xDF) {
    c = b & 0x1F;
    follow = 1;
    least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    c = b & 0x0F;
    follow = 2;
    least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF7) {
    c = b & 0x07;
    follow = 3;
    least = 0x10000;
  }
  // A stray continuation byte or 0xF8..0xFF leads nothing.
  bool ok = follow > 0;
  int32_t n = 1;
  for (; ok && n <= follow; ++n) {
    // A zero byte is no continuation, so nothing past it is read.
    if ((end != nullptr && p + n >= end) || (p[n] & 0xC0) != 0x80) {
      ok = false;
      break;
    }
    c = c << 6 | (p[n] & 0x3Fu);
  }
  if (ok && (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
    ok = false;
  code = ok ? c : kReplacementChar;
  if (valid != nullptr)
    *valid = ok;
  return n;
}

void CString::setUTF8(const char* text) noexcept {
  decodeUTF8<false>(*this, reinterpret_cast<const uint8_t*>(text), nullptr);
}

void CString::setUTF8(const char* bytes, int32_t count) noexcept {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  if (count <= 0)
    p = nullptr;
  decodeUTF8<true>(*this, p, p ? p + count : nullptr);
}

} // namespace orv
