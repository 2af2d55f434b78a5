#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv::tool {

// width x height pixels (rows pitch bytes apart, step bytes per pixel with
// R, G, B in its first three) as an 8-bit RGB PNG: fixed settings and no
// time stamp, so that one picture always gives the same bytes; level is
// zlib's. Needs nothing of the library, so the test host uses it too. False
// with the reason in error.
bool encodeRgbPng(const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int32_t step, std::string& out,
                  int level, std::string& error);

} // namespace orv::tool
