#pragma once

#include <string>

namespace orv {
class CError;
class CLinearBitmap;
} // namespace orv

namespace orv::tool {

// The bitmap's R, G, B bytes as an 8-bit RGB PNG: fixed settings and no
// time stamp, so that one picture always gives the same bytes; level is
// zlib's (9 for the render goldens).
[[nodiscard]] CError* encodePng(const CLinearBitmap& bitmap, std::string& out, int level = 9);

} // namespace orv::tool
