// The run-length sprite decoder over arbitrary streams.
// Input: width and height (one byte each, up to 64), the format (one byte:
// 1, 2 or 4 after mod 3), then the stream as a layer's encoded bytes.
// The checker and the blit's row walker both see the stream in a buffer of
// exactly its size, so any read past it is caught; a stream the checker
// accepts must decode to spans inside the layer, and the blit must write
// nothing outside its clip.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "Other/CImageLayerData.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"
#include "Other/CSpriteRle.h"

using orv::fuzz::check;

namespace {

void walkEveryRow(const uint8_t* data, int64_t size, int32_t width, int32_t height, int32_t format,
                  bool valid) {
  for (int32_t r = 0; r < height; ++r) {
    int64_t begin = 0, end = 0;
    if (!orv::CSpriteRle::rowBounds(data, size, height, r, begin, end)) {
      check(!valid, "a valid stream has a row outside the data");
      continue;
    }
    check(begin >= 0 && end <= size, "row bounds outside the data");
    const bool whole = orv::CSpriteRle::walkRow(
        data, begin, end, width, format, 0, INT64_MAX,
        [&](int64_t x, int32_t n, const uint8_t* pixels, bool) {
          check(x >= 0 && x + n <= width, "span outside the layer's width");
          check(pixels >= data + begin && pixels + int64_t(n) * format <= data + end,
                "span pixels outside the row");
        });
    check(whole || !valid, "a valid stream has a bad row");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 3 || size > (1u << 20))
    return 0;
  const int32_t width = input[0] % 65, height = input[1] % 65;
  const int32_t format = input[2] % 3 == 0 ? 1 : input[2] % 3 == 1 ? 2 : 4;
  const int64_t length = int64_t(size) - 3;
  // Exactly the stream's bytes on the system heap.
  auto* data = static_cast<uint8_t*>(std::malloc(size_t(length > 0 ? length : 1)));
  std::memcpy(data, input + 3, size_t(length));

  const bool valid = orv::CSpriteRle::isValid(data, length, width, height, format);
  walkEveryRow(data, length, width, height, format, valid);

  // The blit over the same bytes held by a layer, clipped inside a bitmap
  // with a border that must stay untouched.
  orv::CImageLayerData layer;
  layer.width = width;
  layer.height = height;
  layer.format = format;
  layer.encoded = 1;
  layer.pixels.assign(data, int32_t(length));
  orv::CSpriteBlit blit;
  orv::CSpriteBlit::prepare(blit, &layer, nullptr, false, length % 2 ? 0.6 : 1.0);
  orv::CLinearBitmap bitmap;
  check(bitmap.resize(80, 80, true) == nullptr, "bitmap");
  const orv::CIntRect clip{8, 8, 64, 64};
  orv::CLinearBitmap::drawSprite(bitmap, blit, int32_t(length % 17) - 4, int32_t(length % 13) - 4, clip);
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      const bool inside = x >= 8 && x < 72 && y >= 8 && y < 72;
      const uint8_t* p = bitmap.pixel(x, y);
      check(inside || (p[0] | p[1] | p[2] | p[3]) == 0, "blit wrote outside its clip");
      check(p[3] == 0, "blit wrote byte 3");
    }
  }
  std::free(data);
  return 0;
}
