#pragma once

#include <cstdint>
#include <cstring>

#include "Core/CByteArray.h"

namespace orv {

// The run-length form of a sprite layer:
//   int32 rowCount, uint32 rowOffset[rowCount + 1] (from the start of the
//   data; the last one is the end of the last row), then per row spans of
//   uint16 skip, uint16 count (bit 15: every pixel has alpha 255) followed by
//   count pixels of bpp bytes.
// skip counts transparent pixels after the previous span. A clipped blit
// finds any row by its offset, skips transparent runs, and copies opaque
// spans without looking at alpha.
class CSpriteRle {
public:
  static constexpr int32_t kMaxSpan = 0x7FFF;
  static constexpr uint16_t kOpaqueBit = 0x8000;
  static constexpr int32_t kMaxSkip = 0xFFFF;

  // Bytes per pixel of a layer format (1 A, 2 G A, 4 B G R A) is the format
  // itself; the alpha byte is the last of a pixel.
  static bool isFormat(int32_t format) noexcept { return format == 1 || format == 2 || format == 4; }
  static int32_t alphaIndex(int32_t format) noexcept { return format - 1; }

  // The encoded size of width x height pixels in the worst case (every pixel
  // its own span), or -1 when that passes INT32_MAX or a size is negative.
  static int64_t maxEncodedSize(int32_t width, int32_t height, int32_t format) noexcept;

  // Encodes raw rows (top-down, width * format bytes each) into out. False,
  // with out untouched, for a bad format or size.
  static bool encode(const uint8_t* raw, int32_t width, int32_t height, int32_t format,
                     CByteArray& out);

  // Whether size bytes at data are a complete sprite of width x height:
  // offsets in order and inside the data, every span inside its row and the
  // width, every row used up exactly.
  static bool isValid(const uint8_t* data, int64_t size, int32_t width, int32_t height,
                      int32_t format) noexcept;

  // The bytes of row r, [begin, end), when the header and the offsets of that
  // row lie inside the data; false otherwise.
  static bool rowBounds(const uint8_t* data, int64_t size, int32_t height, int32_t row,
                        int64_t& begin, int64_t& end) noexcept;

  // Visits the spans of one row, bytes [p, end): f(x, n, pixels, opaque) for
  // the part of each span inside columns [clipLeft, clipRight), pixels being
  // the first of those n pixels. Stops, returning false, at the first span
  // that leaves the row or the width; never reads outside [p, end).
  template <class F>
  static bool walkRow(const uint8_t* data, int64_t p, int64_t end, int32_t width, int32_t format,
                      int64_t clipLeft, int64_t clipRight, F&& f) {
    int64_t x = 0;
    while (p < end && x < clipRight) {
      if (end - p < 4)
        return false;
      const uint16_t skip = readU16(data + p);
      const uint16_t word = readU16(data + p + 2);
      const int32_t n = word & kMaxSpan;
      p += 4;
      x += skip;
      if (x + n > width || int64_t(n) * format > end - p)
        return false;
      const int64_t from = x > clipLeft ? x : clipLeft;
      const int64_t to = x + n < clipRight ? x + n : clipRight;
      if (from < to)
        f(from, int32_t(to - from), data + p + (from - x) * format, (word & kOpaqueBit) != 0);
      x += n;
      p += int64_t(n) * format;
    }
    return true;
  }

  static int64_t headerSize(int32_t height) noexcept { return 4 + 4 * (int64_t(height) + 1); }
  static uint32_t readU32(const uint8_t* p) noexcept {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static uint16_t readU16(const uint8_t* p) noexcept {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
};

} // namespace orv
