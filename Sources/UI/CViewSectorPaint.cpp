// The render pass's side of CView: the preparation once per paint and the
// paint into one sector, through the sector's layer bitmap for opacity.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core/CLog.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CThreadRole.h"
#include "UI/CSector.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"

namespace orv {

namespace {

// d += (s - d) x alpha / 32768 on bytes 0 to 2 of every pixel of rect.
void blendRect(CLinearBitmap& to, const CLinearBitmap& from, const CIntRect& rect, int32_t alpha) noexcept {
  for (int32_t y = rect.y; y < rect.bottom(); ++y) {
    uint8_t* d = to.pixel(rect.x, y);
    const uint8_t* s = from.pixel(rect.x, y);
    for (int32_t i = 0; i < rect.width; ++i, d += 4, s += 4)
      for (int32_t c = 0; c < 3; ++c)
        d[c] = uint8_t(d[c] + (int32_t(s[c]) - int32_t(d[c])) * alpha / 32768);
  }
}

void copyRows(CLinearBitmap& to, const CLinearBitmap& from, const CIntRect& rect) noexcept {
  for (int32_t y = rect.y; y < rect.bottom(); ++y)
    std::memcpy(to.pixel(rect.x, y), from.pixel(rect.x, y), size_t(rect.width) * 4);
}

} // namespace

bool CView::prepareForPaint(int32_t paint) {
  ORV_ASSERT_MAIN_THREAD();
  if (preparedPaint >= paint)
    return lastPrepareResult;
  bool running = false;
  logAndRelease(updateStateAnimations(running));
  preparedPaint = -1;
  effectivelyDisabled = false;
  for (const CViewBase* v = this; v != nullptr; v = v->getParentView())
    if (v->isDisabled()) {
      effectivelyDisabled = true;
      break;
    }
  if (sharedColors == nullptr)
    ownColors->selectState(getCurrentStateName());
  resolveColors();
  isPreparing = true;
  lastPrepareResult = prepareDraw();
  isPreparing = false;
  preparedPaint = paint;
  return lastPrepareResult;
}

bool CView::needsLayerBitmap() const noexcept { return opacity < kLayerOpacity; }

void CView::paintInSector(CSector& sector) {
  CLinearBitmap* target = sector.target;
  if (target == nullptr || sector.clip.isEmpty())
    return;
  const CPaintContext direct{target, sector.position.x, sector.position.y, sector.clip, sector.key()};
  if (!needsLayerBitmap()) {
    paint(direct);
    return;
  }
  // The view paints over a copy of what lies beneath and the copy is laid
  // back at the view's opacity. The render pass sized the layer on the main
  // thread, so a worker allocates nothing here.
  CLinearBitmap& layer = sector.layers[0];
  const CIntRect clip = CIntRect::intersect(sector.clip, CIntRect::intersect(target->bounds(), layer.bounds()));
  if (clip.isEmpty())
    return;
  copyRows(layer, *target, clip);
  const CPaintContext onLayer{&layer, direct.x, direct.y, clip, direct.sector};
  paint(onLayer);
  const int32_t alpha = int32_t(std::floor(opacity * 32768.0 + 0.5));
  blendRect(*target, layer, clip, alpha);
}

} // namespace orv
