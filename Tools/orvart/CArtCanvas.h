#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::art {

// One layer's picture: a cairo surface of width x height units at the drawing
// scale (the master's two pixels a unit, or one for a comparison drawing),
// drawn through a context whose user space is units. Grey art is drawn in grey levels (r = g = b) and stored as grey and
// alpha; colour art as B, G, R, A. Both are stored straight, not
// premultiplied, as the image-set packer reads them.
class CArtCanvas {
public:
  static constexpr double kMasterScale = 2.0;

  // Pixels a unit of every canvas made after the call: 2 (the master) or 1.
  static void setScale(double scale) noexcept { sScale = scale; }
  static double scale() noexcept { return sScale; }

  CArtCanvas(double widthUnits, double heightUnits);
  ~CArtCanvas();
  CArtCanvas(const CArtCanvas&) = delete;
  CArtCanvas& operator=(const CArtCanvas&) = delete;

  cairo_t* cr() const noexcept { return mCr; }
  int32_t pixelWidth() const noexcept { return mWidth; }
  int32_t pixelHeight() const noexcept { return mHeight; }

  // The straight pixels: grey, alpha pairs or B, G, R, A quadruples, rows
  // top-down without padding.
  std::vector<uint8_t> greyAlpha();
  std::vector<uint8_t> bgra();

  // Copies the pixel box (x, y, w, h) of this canvas into a new canvas.
  void copyPixelsTo(CArtCanvas& to, int32_t x, int32_t y) const;

  // Writes the picture as a PNG (grey and alpha, or colour with alpha):
  // fixed settings and no time stamp, so that one picture gives one file.
  // False with a reason on failure.
  bool writePng(const std::string& path, bool colour, std::string& message);

private:
  static inline double sScale = kMasterScale;

  cairo_surface_t* mSurface = nullptr;
  cairo_t* mCr = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

} // namespace orv::art
