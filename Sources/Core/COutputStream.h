#pragma once

#include <cstdint>

namespace orv {

class CByteArray;
class CError;
class CString;

// A sink of bytes. Multi-byte values are written little-endian as their 4 or
// 8 bytes with write(). Every operation that can fail returns an error, null
// on success.
class COutputStream {
public:
  virtual ~COutputStream() = default;

  // All count bytes, or an error.
  [[nodiscard]] virtual CError* write(const void* src, int32_t count) noexcept = 0;
  // Writes NUL-terminated 8-bit text (each byte a code point 0..255) as
  // UTF-8, plus one 0 byte when withNul. Default: through write() in chunks
  // of up to 512 bytes.
  [[nodiscard]] virtual CError* writeNarrowUTF8(const char* text, bool withNul) noexcept;
  // The same for 0-terminated 32-bit code points; surrogates and values
  // above U+10FFFF are dropped.
  [[nodiscard]] virtual CError* writeWideUTF8(const uint32_t* text, bool withNul) noexcept;

  // An int32 byte count, then the text as UTF-8.
  [[nodiscard]] CError* writeString(const CString& s) noexcept;
  // An int32 byte count, then the bytes.
  [[nodiscard]] CError* writeBlob(const CByteArray& a) noexcept;
  // A zlib block of the given id holding a, compressed at level 5.
  [[nodiscard]] CError* writeCompressedData(const CByteArray& a, uint32_t id) noexcept;
  // A QRAZ block of the given id holding a; more than
  // CInputStream::kMaxQrazRawSize bytes are refused before anything is written.
  [[nodiscard]] CError* writeCompressedDataQRAZ(const CByteArray& a, uint32_t id) noexcept;

  // Encodes c as UTF-8 into out (room for 4 bytes); returns the byte count,
  // 0 for 0, surrogates and values above U+10FFFF.
  static int32_t encodeUTF8(uint32_t c, uint8_t* out) noexcept {
    if (c < 0x80) {
      out[0] = uint8_t(c);
      return c == 0 ? 0 : 1;
    }
    if (c < 0x800) {
      out[0] = uint8_t(0xC0 | (c >> 6));
      out[1] = uint8_t(0x80 | (c & 0x3F));
      return 2;
    }
    if (c < 0x10000) {
      if (c >= 0xD800 && c <= 0xDFFF)
        return 0;
      out[0] = uint8_t(0xE0 | (c >> 12));
      out[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      out[2] = uint8_t(0x80 | (c & 0x3F));
      return 3;
    }
    if (c > 0x10FFFF)
      return 0;
    out[0] = uint8_t(0xF0 | (c >> 18));
    out[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
    out[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
    out[3] = uint8_t(0x80 | (c & 0x3F));
    return 4;
  }
};

} // namespace orv
