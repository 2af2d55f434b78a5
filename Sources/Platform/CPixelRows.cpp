#include "Platform/CPixelRows.h"

#include <algorithm>
#include <cstring>

namespace orv::plat {

void CPixelRows::swizzle(const uint8_t* from, uint8_t* to, int32_t n, bool redLow, bool msbFirst) noexcept {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, from + 4 * size_t(i), 4);
    // w holds R | G << 8 | B << 16 | X << 24 on this little-endian machine.
    uint32_t v = redLow ? w : (w & 0xff00ff00u) | (w >> 16 & 0xffu) | (w & 0xffu) << 16;
    if (msbFirst)
      v = __builtin_bswap32(v);
    std::memcpy(to + 4 * size_t(i), &v, 4);
  }
}

void CPixelRows::halve(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int32_t n) noexcept {
  for (int32_t i = 0; i < n; ++i, top += 8, bottom += 8, to += 4)
    for (int c = 0; c < 4; ++c)
      to[c] = uint8_t((unsigned(top[c]) + top[c + 4] + bottom[c] + bottom[c + 4] + 2) / 4);
}

bool CPixelRows::wholeBlocks(const CPixelRect& area, int32_t width, int32_t height, CPixelRect& blocks) noexcept {
  const int64_t left = std::max<int64_t>(area.x, 0) & ~int64_t(1);
  const int64_t top = std::max<int64_t>(area.y, 0) & ~int64_t(1);
  const int64_t right = std::min<int64_t>((int64_t(area.x) + area.width + 1) & ~int64_t(1), width & ~1);
  const int64_t bottom = std::min<int64_t>((int64_t(area.y) + area.height + 1) & ~int64_t(1), height & ~1);
  blocks = CPixelRect{int32_t(left), int32_t(top), int32_t(std::max<int64_t>(right - left, 0)),
                      int32_t(std::max<int64_t>(bottom - top, 0))};
  return blocks.width >= 2 && blocks.height >= 2;
}

} // namespace orv::plat
