#include "Core/CString.h"

namespace orv {

namespace {

// Reads UTF-8 from [p, end) (end null: up to a zero byte). A zero byte in any
// position ends the text; so does a decoded zero or a character cut short.
template <bool Counted>
void decodeUTF8(CString& s, const uint8_t* p, const uint8_t* end) noexcept {
  s.setLength(0, false);
  if (s.isWide())
    s.makeNarrow();
  if (p == nullptr)
    return;
  auto atEnd = [&](const uint8_t* q) { return (Counted && q >= end) || *q == 0; };
  int32_t count = 0;
  for (;;) {
    if (atEnd(p))
      break;
    const uint32_t b = *p;
    int follow;
    uint32_t c;
    if (b < 0x80) {
      c = b;
      follow = 0;
    } else if (b >= 0xC0 && b <= 0xDF) {
      c = b & 0x1F;
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F;
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF7) {
      c = b & 0x07;
      follow = 3;
    } else {
      ++p; // stray continuation byte or 0xF8..0xFF
      continue;
    }
    ++p;
    bool cut = false;
    for (int k = 0; k < follow; ++k, ++p) {
      if (atEnd(p)) {
        cut = true;
        break;
      }
      c = (c << 6) | (*p & 0x3F);
    }
    if (cut || c == 0)
      break;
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
