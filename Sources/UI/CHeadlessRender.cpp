#include "UI/CHeadlessRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/CError.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CThreadRole.h"
#include "UI/CPaintContext.h"
#include "UI/CView.h"
#include "UI/CViewPaintOrder.h"
#include "UI/IViewWindowSink.h"

namespace orv {

namespace {

bool paints(const CView& view) noexcept {
  const CViewArea& area = view.getArea();
  return area.isShown() && area.isPlaced() && view.getVisibilityFactor() >= CHeadlessRender::kMinVisibility &&
         area.getRect().width > CHeadlessRender::kMinExtent && area.getRect().height > CHeadlessRender::kMinExtent;
}

void copyInto(CLinearBitmap& to, const CLinearBitmap& from, int32_t x, int32_t y) noexcept {
  for (int32_t row = 0; row < from.height; ++row)
    std::memcpy(to.pixel(x, y + row), from.pixel(0, row), size_t(from.width) * 4);
}

// d += (s - d) x alpha / 32768 on bytes 0 to 2 of every pixel of rect, as
// the window's sectors lay a view's layer back.
void blendRect(CLinearBitmap& to, const CLinearBitmap& from, const CIntRect& rect, int32_t alpha) noexcept {
  for (int32_t y = rect.y; y < rect.bottom(); ++y) {
    uint8_t* d = to.pixel(rect.x, y);
    const uint8_t* s = from.pixel(rect.x, y);
    for (int32_t i = 0; i < rect.width; ++i, d += 4, s += 4)
      for (int32_t c = 0; c < 3; ++c)
        d[c] = uint8_t(d[c] + (int32_t(s[c]) - int32_t(d[c])) * alpha / 32768);
  }
}

} // namespace

void CHeadlessRender::prepareViews(CView* root, CArray<CView*>& out) {
  CArray<CView*> order;
  CViewPaintOrder::collect(root, order);
  out.clear();
  for (CView* view : order)
    if (paints(*view) && view->runPrepareDraw())
      out.add(view);
}

CError* CHeadlessRender::render(CView* root, CLinearBitmap& out, int32_t sectorWidth, int32_t sectorHeight) {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* err = root->updateLayout())
    return ORV_ERROR(err);
  const CIntRect window = root->getArea().getPixelRect();
  if (CError* err = out.resize(std::max(0, window.width), std::max(0, window.height), true))
    return ORV_ERROR(err);
  CArray<CView*> views;
  prepareViews(root, views);
  if (IViewWindowSink* sink = root->getSink())
    sink->prepareSprites(0);
  const int32_t sw = sectorWidth > 0 ? sectorWidth : std::max(1, out.width);
  const int32_t sh = sectorHeight > 0 ? sectorHeight : std::max(1, out.height);
  CLinearBitmap sector;
  CLinearBitmap layer;
  int32_t index = 0;
  for (int32_t y = 0; y < out.height; y += sh) {
    for (int32_t x = 0; x < out.width; x += sw, ++index) {
      if (CError* err = sector.resize(std::min(sw, out.width - x), std::min(sh, out.height - y), true))
        return ORV_ERROR(err);
      CPaintContext context{&sector, window.x + x, window.y + y, sector.bounds(), index};
      for (CView* view : views) {
        CPaintContext own = context;
        if (!view->clipRectToSector(1, context, own.clip))
          continue;
        if (!view->needsLayerBitmap()) {
          view->paint(own);
          continue;
        }
        // Below full opacity the view paints over a copy of what lies
        // beneath, laid back at its opacity.
        const CIntRect clip = CIntRect::intersect(own.clip, sector.bounds());
        if (clip.isEmpty())
          continue;
        if (CError* err = layer.resize(sector.width, sector.height, false))
          return ORV_ERROR(err);
        for (int32_t row = clip.y; row < clip.bottom(); ++row)
          std::memcpy(layer.pixel(clip.x, row), sector.pixel(clip.x, row), size_t(clip.width) * 4);
        CPaintContext onLayer = own;
        onLayer.target = &layer;
        onLayer.clip = clip;
        view->paint(onLayer);
        blendRect(sector, layer, clip, int32_t(std::floor(view->getOpacity() * 32768.0 + 0.5)));
      }
      copyInto(out, sector, x, y);
    }
  }
  return nullptr;
}

} // namespace orv
