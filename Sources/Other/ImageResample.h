#pragma once

#include <cstdint>

namespace orv {

// Resamples the raw pixels of an image layer (rows top-down, format bytes per
// pixel, alpha last) by the factor f into dstWidth x dstHeight pixels: a box
// filter when shrinking, bilinear when enlarging, on alpha-premultiplied
// values. The source lies at (xOffset, yOffset) in its image; the result
// starts at (floor(f * xOffset), floor(f * yOffset)) of the scaled image, and
// pixels outside the source are transparent. dst holds dstWidth * dstHeight *
// format bytes.
void resampleLayerPixels(const uint8_t* src, int32_t width, int32_t height, int32_t format,
                         int32_t xOffset, int32_t yOffset, double f, uint8_t* dst,
                         int32_t dstWidth, int32_t dstHeight);

} // namespace orv
