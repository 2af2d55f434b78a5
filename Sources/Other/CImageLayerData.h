#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"

namespace orv {

// One layer of an image: its pixels at the display scale it was drawn for,
// either raw (rows top-down, width * format bytes, no padding) or in the
// run-length sprite form (CSpriteRle). Format 1 is alpha only, 2 grey and
// alpha (the grey picks a ramp entry), 4 B, G, R, A; the format is also the
// bytes per pixel. A layer's pixels divided by its scale are window pixels at
// display scale 1.
//
// Copies at other display scales are made on first request (getScaled) and
// kept in a list of the layer's own under one process-wide mutex, so threads
// asking at once share one copy, made once. They live as long as the layer.
class CImageLayerData {
public:
  CImageLayerData() noexcept = default;
  ~CImageLayerData();
  CImageLayerData(const CImageLayerData&) = delete;
  CImageLayerData& operator=(const CImageLayerData&) = delete;

  // Empty: scale 1, size and offsets 0, sample value 128, format 1, raw, no pixels.
  void reset() noexcept;

  // Makes the layer raw with pixels given as 32-bit 0xAARRGGBB values (bytes
  // B, G, R, A in memory), converted to the format: 1 keeps alpha, 2 keeps a
  // grey (the luma) and alpha, 4 keeps all four. No align flag is defined
  // yet; the pixels are placed as given. On error the layer is unchanged.
  [[nodiscard]] CError* setPixels(int32_t width, int32_t height, int32_t xOffset, int32_t yOffset,
                                  double displayScale, int32_t alignFlags, int32_t format,
                                  int32_t sampleValue, const uint32_t* pixels, int32_t bitDepth);
  // Encodes the pixels (as for setPixels; null: the layer's own raw pixels)
  // into the run-length form and marks the layer encoded. On error (a size
  // that overflows or is negative, a bad format or depth) it stays raw.
  [[nodiscard]] CError* encode(const uint32_t* pixels, int32_t bitDepth);
  [[nodiscard]] CError* encode() { return encode(nullptr, 32); }

  // width * height * format, or -1 for a negative size, a bad format or a
  // product above INT32_MAX.
  int64_t rawSize() const noexcept;

  // The size of a copy at a display scale: with f = displayScale / scale,
  // W = ceil(trunc(128 * (f * (width + xOffset) - floor(f * xOffset))) / 128),
  // H likewise. -1 when f is not a positive finite number or a size passes
  // INT32_MAX.
  void getScaledSize(double displayScale, int64_t& w, int64_t& h) const noexcept;
  // trunc((width + fullWidth) * f), trunc((height + fullHeight) * f).
  void getDrawnSize(double displayScale, int64_t& w, int64_t& h) const noexcept;

  // An encoded layer is drawn unscaled: itself. Otherwise the encoded copy for
  // the display scale (box filter when shrinking, bilinear when enlarging),
  // made once; null when the layer's sizes are bad. Any thread.
  const CImageLayerData* getScaled(double displayScale) const;
  // True when getScaled would answer without making a copy (an encoded
  // layer, a bad scale, a copy made or failed), with its answer in copy;
  // false while none is made or one is being made. Any thread.
  bool findScaled(double displayScale, const CImageLayerData*& copy) const noexcept;

  double scale = 1.0;
  double invScale = 1.0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
  int32_t format = 1;
  uint8_t encoded = 0;
  // The ramp entry a format-1 layer is drawn with (below 0: entry 255).
  int32_t sampleValue = 128;
  double advance = 0;
  CByteArray pixels;

private:
  struct CScaledCopy {
    double scale;
    CImageLayerData* copy; // null when it could not be made
    bool ready;            // false while a thread makes it
  };
  using CScaledList = CArray<CScaledCopy, 2>;

  CImageLayerData* makeScaledCopy(double displayScale) const;
  void releaseScaled() noexcept;

  mutable CScaledList* mScaled = nullptr;
};

} // namespace orv
