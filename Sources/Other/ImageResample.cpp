#include "Other/ImageResample.h"

#include <algorithm>
#include <cmath>

#include "Core/CArray.h"

namespace orv {
namespace {

// The source taps of every output pixel along one axis: output k reads
// count[k] pixels from first[k] with the weights at k * stride.
struct CTaps {
  CArray<int32_t> first;
  CArray<int32_t> count;
  CArray<float> weights;
  int32_t stride = 0;
};

void buildTaps(int32_t n, int32_t offset, double f, int32_t outCount, CTaps& taps) {
  const double start = std::floor(f * offset);
  const bool shrink = f < 1;
  // A box covers at most ceil(1 / f) + 1 source pixels, and never more than all.
  taps.stride = shrink ? int32_t(std::min(std::ceil(1 / f) + 2, n + 1.0)) : 2;
  taps.first.setCount(outCount);
  taps.count.setCount(outCount);
  taps.weights.setCount(outCount * taps.stride);
  for (int32_t k = 0; k < outCount; ++k) {
    float* w = taps.weights.items() + int64_t(k) * taps.stride;
    int32_t first = 0, count = 0;
    if (shrink) {
      // Box: every source pixel weighs by how much of the output pixel it covers.
      const double a = (start + k) / f - offset, b = (start + k + 1) / f - offset;
      first = std::max(0, int32_t(std::floor(a)));
      const int32_t last = std::min(n - 1, int32_t(std::ceil(b)) - 1);
      for (int32_t i = first; i <= last && count < taps.stride; ++i)
        w[count++] = float((std::min(b, i + 1.0) - std::max(a, double(i))) * f);
    } else {
      // Bilinear between the two nearest centres; outside the source nothing.
      const double pos = (start + k + 0.5) / f - offset;
      if (pos >= 0 && pos < n) {
        const double c = std::clamp(pos - 0.5, 0.0, double(n - 1));
        first = int32_t(std::floor(c));
        const float t = float(c - first);
        w[count++] = 1 - t;
        if (first + 1 < n && t > 0)
          w[count++] = t;
      }
    }
    taps.first[k] = first;
    taps.count[k] = count;
  }
}

// Source bytes to premultiplied floats: colour channels times alpha / 255.
void premultiply(const uint8_t* src, int64_t pixels, int32_t format, float* out) {
  const int32_t a = format - 1;
  for (int64_t p = 0; p < pixels; ++p) {
    const uint8_t* s = src + p * format;
    float* o = out + p * format;
    const float alpha = s[a];
    for (int32_t c = 0; c < a; ++c)
      o[c] = s[c] * alpha / 255.0f;
    o[a] = alpha;
  }
}

uint8_t toByte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

void unpremultiply(const float* in, int64_t pixels, int32_t format, uint8_t* dst) {
  const int32_t a = format - 1;
  for (int64_t p = 0; p < pixels; ++p) {
    const float* s = in + p * format;
    uint8_t* d = dst + p * format;
    const uint8_t alpha = toByte(s[a]);
    for (int32_t c = 0; c < a; ++c)
      d[c] = alpha == 0 ? 0 : toByte(s[c] * 255.0f / s[a]);
    d[a] = alpha;
  }
}

} // namespace

void resampleLayerPixels(const uint8_t* src, int32_t width, int32_t height, int32_t format,
                         int32_t xOffset, int32_t yOffset, double f, uint8_t* dst,
                         int32_t dstWidth, int32_t dstHeight) {
  CTaps across, down;
  buildTaps(width, xOffset, f, dstWidth, across);
  buildTaps(height, yOffset, f, dstHeight, down);
  CArray<float> source, rows, out;
  source.setCount(int32_t(int64_t(width) * height * format));
  premultiply(src, int64_t(width) * height, format, source.items());
  // Horizontal pass: height rows of dstWidth pixels.
  rows.setCount(int32_t(int64_t(height) * dstWidth * format));
  for (int32_t y = 0; y < height; ++y) {
    const float* s = source.items() + int64_t(y) * width * format;
    float* o = rows.items() + int64_t(y) * dstWidth * format;
    for (int32_t k = 0; k < dstWidth; ++k) {
      const float* w = across.weights.items() + int64_t(k) * across.stride;
      for (int32_t c = 0; c < format; ++c) {
        float sum = 0;
        for (int32_t t = 0; t < across.count[k]; ++t)
          sum += w[t] * s[int64_t(across.first[k] + t) * format + c];
        o[int64_t(k) * format + c] = sum;
      }
    }
  }
  // Vertical pass.
  out.setCount(int32_t(int64_t(dstHeight) * dstWidth * format));
  const int64_t rowFloats = int64_t(dstWidth) * format;
  for (int32_t k = 0; k < dstHeight; ++k) {
    float* o = out.items() + k * rowFloats;
    std::fill(o, o + rowFloats, 0.0f);
    const float* w = down.weights.items() + int64_t(k) * down.stride;
    for (int32_t t = 0; t < down.count[k]; ++t) {
      const float* s = rows.items() + int64_t(down.first[k] + t) * rowFloats;
      for (int64_t i = 0; i < rowFloats; ++i)
        o[i] += w[t] * s[i];
    }
  }
  unpremultiply(out.items(), int64_t(dstWidth) * dstHeight, format, dst);
}

} // namespace orv
