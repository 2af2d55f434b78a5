#pragma once

#include <cstdint>

namespace orv {

// A colour ramp (tint table): an opacity and 256 entries of R, G, B, A bytes
// in pixel byte order. A fill or blit in the colour uses one entry; entry 255
// is the colour at full strength. The table comes from the pool on first use;
// a ramp without one paints opaque white. Every rebuild advances the change
// counter, so holders of derived data see that it is stale.
class CColor {
public:
  static constexpr int32_t kEntries = 256;

  CColor() noexcept = default;
  ~CColor();
  CColor(const CColor&) = delete;
  CColor& operator=(const CColor&) = delete;

  // Entry i: the colour converted to CIE L*a*b* (D65) with the offset added to
  // L, at lightness L * (max(i, 8) / 255)^((2 - 2 * contrast)^2) and the same
  // a* and b*; alpha 255. With contrast 0.5 entry 255 is the colour itself.
  void setShaded(int32_t r, int32_t g, int32_t b, double contrast, double opacity,
                 double brightnessOffset) noexcept;
  // Entry i = (r, g, b) * i / 255, alpha 255; opacity 1.
  void setLinear(int32_t r, int32_t g, int32_t b) noexcept;

  // For a ramp its owner computes: advances the change counter, sets the
  // opacity and returns the table (from the pool on first use) to fill.
  uint8_t* rebuildTable(double opacityValue) noexcept;

  // The four bytes of an entry; opaque white without a table or for an index
  // outside 0..255.
  const uint8_t* entry(int32_t index) const noexcept;
  // The table, or a table of opaque white: never null.
  const uint8_t* tableOrWhite() const noexcept;
  static const uint8_t* whiteTable() noexcept;
  bool hasTable() const noexcept { return mTable != nullptr; }
  const uint8_t* table() const noexcept { return mTable; }
  int32_t changeCounter() const noexcept { return mChangeCounter; }
  void freeTable() noexcept;

  // Hue (0..1, wrapped), saturation (max - min) / max and value max of red,
  // green and blue in 0..1; hue and saturation are 0 when max and min are equal.
  static void rgbToHsv(double r, double g, double b, double& h, double& s, double& v) noexcept;

  double opacity = 1.0;

private:
  uint8_t* writableTable() noexcept;

  uint8_t* mTable = nullptr;
  int32_t mChangeCounter = 0;
};

} // namespace orv
