// The render pass's side of CView: the preparation once per paint and the
// paint into one sector, through the sector's layer bitmap for opacity, with
// the old picture laid over the new one while a cross-fade runs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Core/CLog.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CThreadRole.h"
#include "UI/CSector.h"
#include "UI/CSectorMap.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CWindowRenderer.h"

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
  morphAlpha = 0;
  morphRunning = isMorphing();
  if (morphRunning) {
    if (morphTakenAt != getMorphStart())
      takeMorphPicture();
    if (!morphRect.isEmpty())
      morphAlpha = int32_t(std::floor((1.0 - getMorphFraction()) * 32768.0 + 0.5));
  } else if (morphTakenAt >= 0.0) {
    morphTakenAt = -1.0;
    morphRect = CIntRect{};
    logAndRelease(morphPicture.resize(0, 0));
  }
  preparedPaint = -1;
  if (sharedColors == nullptr)
    ownColors->selectState(getCurrentStateName());
  resolveAndPrepareDraw();
  preparedPaint = paint;
  return lastPrepareResult;
}

void CView::takeMorphPicture() {
  morphTakenAt = getMorphStart();
  morphRect = CIntRect{};
  const CWindowRenderer* window = CWindowRenderer::ofView(this);
  const CSectorMap* map = window != nullptr ? window->getSectorMap() : nullptr;
  if (map == nullptr)
    return;
  const CIntRect& p = getArea().getPixelRect();
  const CSectorMap::CRange range = map->sectorRange(CViewRect{double(p.x), double(p.y), double(p.width), double(p.height)});
  CIntRect bounds;
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column)
      if (const CSector* s = map->sectorAt(column, row)) {
        const CIntRect r = CIntRect::intersect(p, s->windowRect());
        if (r.isEmpty())
          continue;
        if (bounds.isEmpty()) {
          bounds = r;
        } else {
          const int32_t x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
          bounds = CIntRect{x0, y0, int32_t(std::max(bounds.right(), r.right()) - x0),
                            int32_t(std::max(bounds.bottom(), r.bottom()) - y0)};
        }
      }
  if (bounds.isEmpty())
    return;
  if (CError* err = morphPicture.resize(bounds.width, bounds.height, true)) {
    logAndRelease(err);
    return;
  }
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column)
      if (const CSector* s = map->sectorAt(column, row)) {
        const CIntRect r = CIntRect::intersect(bounds, s->windowRect());
        for (int32_t y = r.y; y < r.bottom(); ++y)
          std::memcpy(morphPicture.pixel(r.x - bounds.x, y - bounds.y),
                      s->bitmap.pixel(r.x - s->position.x, y - s->position.y), size_t(std::max(r.width, 0)) * 4);
      }
  morphRect = bounds;
}

bool CView::needsLayerBitmap() const noexcept { return opacity < kLayerOpacity; }

void CView::paintInSector(CSector& sector) {
  CLinearBitmap* target = sector.target;
  if (target == nullptr || sector.clip.isEmpty())
    return;
  const CPaintContext direct{target, sector.position.x, sector.position.y, sector.clip, sector.key()};
  paintAtOpacity(sector, direct);
  if (morphAlpha <= 0)
    return;
  // The old picture over the new one, less of it as the cross-fade runs.
  const CIntRect local{morphRect.x - sector.position.x, morphRect.y - sector.position.y, morphRect.width,
                       morphRect.height};
  const CIntRect fade = CIntRect::intersect(CIntRect::intersect(sector.clip, local), target->bounds());
  for (int32_t y = fade.y; y < fade.bottom(); ++y) {
    uint8_t* d = target->pixel(fade.x, y);
    const uint8_t* o = morphPicture.pixel(fade.x - local.x, y - local.y);
    for (int32_t i = 0; i < fade.width; ++i, d += 4, o += 4)
      for (int32_t c = 0; c < 3; ++c)
        d[c] = uint8_t(d[c] + (int32_t(o[c]) - int32_t(d[c])) * morphAlpha / 32768);
  }
}

void CView::paintAtOpacity(CSector& sector, const CPaintContext& direct) {
  CLinearBitmap* target = direct.target;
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
