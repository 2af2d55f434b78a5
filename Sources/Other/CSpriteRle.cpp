#include "Other/CSpriteRle.h"

#include <cstdint>

namespace orv {
namespace {

void putU16(uint8_t*& p, uint32_t v) {
  const uint16_t u = uint16_t(v);
  std::memcpy(p, &u, 2);
  p += 2;
}

void putU32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Writes one row's spans at p and returns the end.
uint8_t* encodeRow(const uint8_t* row, int32_t width, int32_t format, uint8_t* p) {
  const int32_t a = CSpriteRle::alphaIndex(format);
  int32_t x = 0;
  int32_t spanEnd = 0; // where the previous span ended
  while (x < width) {
    while (x < width && row[x * format + a] == 0)
      ++x;
    if (x == width)
      break;
    const bool opaque = row[x * format + a] == 255;
    int32_t n = 0;
    while (x + n < width && n < CSpriteRle::kMaxSpan) {
      const uint8_t alpha = row[(x + n) * format + a];
      if (alpha == 0 || (alpha == 255) != opaque)
        break;
      ++n;
    }
    int32_t skip = x - spanEnd;
    while (skip > CSpriteRle::kMaxSkip) { // an empty span carries the rest
      putU16(p, CSpriteRle::kMaxSkip);
      putU16(p, 0);
      skip -= CSpriteRle::kMaxSkip;
    }
    putU16(p, uint32_t(skip));
    putU16(p, uint32_t(n) | (opaque ? CSpriteRle::kOpaqueBit : 0));
    std::memcpy(p, row + x * format, size_t(n) * size_t(format));
    p += n * format;
    x += n;
    spanEnd = x;
  }
  return p;
}

} // namespace

int64_t CSpriteRle::maxEncodedSize(int32_t width, int32_t height, int32_t format) noexcept {
  if (width < 0 || height < 0 || !isFormat(format))
    return -1;
  // Per row: every pixel its own span, plus the empty spans that carry long skips.
  const int64_t perRow = int64_t(width) * (4 + format) + 4 * (int64_t(width) / kMaxSkip + 1);
  const int64_t total = int64_t(headerSize(0)) + 4 * int64_t(height) + perRow * height;
  return total > INT32_MAX ? -1 : total;
}

bool CSpriteRle::encode(const uint8_t* raw, int32_t width, int32_t height, int32_t format,
                        CByteArray& out) {
  const int64_t bound = maxEncodedSize(width, height, format);
  if (bound < 0 || (raw == nullptr && int64_t(width) * height > 0))
    return false;
  CByteArray bytes;
  bytes.setLength(int32_t(bound));
  uint8_t* base = bytes.data();
  putU32(base, uint32_t(height));
  uint8_t* p = base + headerSize(height);
  const int64_t pitch = int64_t(width) * format;
  for (int32_t r = 0; r < height; ++r) {
    putU32(base + 4 + 4 * r, uint32_t(p - base));
    p = encodeRow(raw + r * pitch, width, format, p);
  }
  putU32(base + 4 + 4 * height, uint32_t(p - base));
  out.assign(base, int32_t(p - base));
  return true;
}

bool CSpriteRle::rowBounds(const uint8_t* data, int64_t size, int32_t height, int32_t row,
                           int64_t& begin, int64_t& end) noexcept {
  if (height < 0 || row < 0 || row >= height || size < headerSize(height))
    return false;
  begin = readU32(data + 4 + 4 * int64_t(row));
  end = readU32(data + 8 + 4 * int64_t(row));
  return begin >= headerSize(height) && begin <= end && end <= size;
}

bool CSpriteRle::isValid(const uint8_t* data, int64_t size, int32_t width, int32_t height,
                         int32_t format) noexcept {
  if (data == nullptr || width < 0 || height < 0 || !isFormat(format) || size < 4 ||
      int64_t(headerSize(0)) + 4 * int64_t(height) > size)
    return false;
  if (int32_t(readU32(data)) != height)
    return false;
  int64_t previousEnd = headerSize(height);
  for (int32_t r = 0; r < height; ++r) {
    int64_t begin = 0, end = 0;
    if (!rowBounds(data, size, height, r, begin, end) || begin != previousEnd ||
        !walkRow(data, begin, end, width, format, 0, INT64_MAX,
                 [](int64_t, int32_t, const uint8_t*, bool) {}))
      return false;
    previousEnd = end;
  }
  return previousEnd == size;
}

} // namespace orv
