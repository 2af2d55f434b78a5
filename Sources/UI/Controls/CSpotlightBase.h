#pragma once

#include <cstdint>

#include "UI/CView.h"

namespace orv {

class CColor;
class CLinearBitmap;

// "ui:spotlight-base": a decorative view that brightens the pixels under it
// towards the full strength of its palette colour ("color"; white without a
// tint table) with a radial fall-off. "center-x", "center-y", "offset-x",
// "offset-y" and "radius" are numbers (times the total scale) or "N%":
// of the root view's size for the centre with "use-window-size-center", else
// of its own size; of the area's window position for the offsets; of the
// larger side for the radius. The amplitude is the colour's opacity x 32768
// x "brightness"; the fall-off is a 100-entry table over the squared
// distance index v = d^2 x (1.5 / radius)^2 x 100 / 7, linearly
// interpolated, with one tail value from 1.76 radii on. A byte c becomes
// c + (((colour - c) x W) >> 15). Without a palette, or with a radius that is
// not a positive finite number, it draws nothing. Its class table is the
// view's: the attributes are read in init and at the first draw after each
// layout.
class CSpotlightBase : public CView {
public:
  static constexpr int32_t kTableSize = 100;

  CSpotlightBase() noexcept = default;
  ~CSpotlightBase() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  bool prepareDraw() override;
  void paint(const CPaintContext& context) override;

  // The light over rect (bitmap pixels; bitmap row r is window row r + originY)
  // around the centre (window pixels), weights from table and tail, towards
  // the colour bytes; rows wholly beyond the table take one blend table.
  static void lightRect(CLinearBitmap& bitmap, const CIntRect& rect, int32_t originX, int32_t originY,
                        double centerX, double centerY, double radius, const double* table, double tail,
                        const uint8_t* color) noexcept;
  // The weight at squared distance index v (the per-pixel rule).
  static int32_t weightAt(double v, const double* table, double tail) noexcept;
  // The fall-off table for amplitude b: kTableSize entries, then the tail.
  static void buildTable(double b, double* table, double& tail) noexcept;

  double getCenterX() const noexcept { return centerX; }
  double getCenterY() const noexcept { return centerY; }
  double getRadius() const noexcept { return radius; }
  double getAmplitude() const noexcept { return lastAmplitude; }
  const double* getTable() const noexcept { return falloff; }
  double getTail() const noexcept { return falloffTail; }

  static CObject* create();

protected:
  // A number, or "N%" of base; text that is no number gives 0.
  double readLength(const char* name, double base) const;
  void computeGeometry();

  double falloff[kTableSize] = {};
  double falloffTail = 0.0;
  double brightness = 0.0;
  double centerX = 0.5;
  double centerY = 0.5;
  CColor* color = nullptr;
  bool isGeometryDirty = true;
  double radius = 0.0;
  bool useWindowSizeCenter = false;
  double lastAmplitude = -1.0;
  // Fixed by prepareDraw for the paints that follow.
  bool isLit = false;
  uint8_t lightColor[3] = {255, 255, 255};
};

} // namespace orv
