#pragma once

#include <cstdint>

#include "Core/CArray.h"

namespace orv {

class CError;
class CLinearBitmap;
class CView;

// The render pass of a window without the window: brings the root view's
// layout up to date, prepares every view that will paint (prepareDraw once,
// in paint order) and has the window fill their sprites, then paints each sector into a bitmap of its own, every
// view clipped to its content layer within the sector (below full opacity
// over a copy of what lies beneath, laid back at its opacity as the
// window's sectors do), and copies the
// sectors into one picture of the root's pixel size. However the window is
// cut into sectors, the picture is the same.
class CHeadlessRender {
public:
  // A view paints when it is shown and placed, at least this visible and
  // more than kMinExtent pixels in both directions.
  static constexpr double kMinVisibility = 0.005;
  static constexpr double kMinExtent = 0.1;

  // Renders root's window into out (cleared to black first) in sectors of
  // sectorWidth x sectorHeight pixels; 0 or less takes the whole width or height.
  [[nodiscard]] static CError* render(CView* root, CLinearBitmap& out, int32_t sectorWidth, int32_t sectorHeight);

  // The views that paint, in paint order, each prepared once.
  static void prepareViews(CView* root, CArray<CView*>& out);
};

} // namespace orv
