// The render pass of CWindowRenderer: the render tick turns the views'
// redraw requests into dirty sectors and the window's damage; the paint
// prepares the views of the dirty sectors once, has their sprites made,
// renders the sectors (on worker threads when the work is large enough)
// and presents them.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStartTime.h"
#include "Core/CWorkerThreadPool.h"
#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindow.h"
#include "Platform/CThreadRole.h"
#include "UI/AttrReaders.h"
#include "UI/CSectorMap.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowRendererThread.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

// A view is skipped below this visibility or at this extent or less.
constexpr double kMinVisibility = 0.005;
constexpr double kMinExtent = 0.1;
// Opacity and coverage from which a view hides what lies beneath it.
constexpr double kOpaque = 0.99;

std::atomic<int32_t> gForcedWorkers{-1};

CIntRect unite(const CIntRect& a, const CIntRect& b) noexcept {
  if (a.isEmpty())
    return b;
  if (b.isEmpty())
    return a;
  const int64_t l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  const int64_t r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
  return CIntRect{int32_t(l), int32_t(t), int32_t(r - l), int32_t(btm - t)};
}

} // namespace

void CWindowRenderer::setForcedWorkers(int32_t count) noexcept { gForcedWorkers.store(count < 0 ? -1 : count); }

int32_t CWindowRenderer::getForcedWorkers() noexcept { return gForcedWorkers.load(); }

// ---------------------------------------------------------------- tick

CError* CWindowRenderer::onRenderTimer() {
  if (CWindowSharedData* shared = sharedData.get())
    shared->updateTime();
  // The first paint does the first render.
  if (paintCount == 0)
    return nullptr;
  if (CError* err = sendEvent(CString("render"), false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = prepareDirtyAreas())
    return ORV_ERROR(err, getFullName());
  if (windowSizePending) {
    applyWindowSize();
  } else if (sectorMap != nullptr && !sectorMap->dirtySet.isEmpty()) {
    const CIntRect d = sectorMap->dirtyPixelRect();
    invalidateNativeRect(d.x, d.y, d.width, d.height, 1, 1);
  }
  return nullptr;
}

CError* CWindowRenderer::prepareDirtyAreas() {
  if (rootView == nullptr || sectorMap == nullptr)
    return nullptr;
  if (CError* err = rootView->updateLayout())
    return ORV_ERROR(err, getFullName());
  CViewAreaGraph* graph = rootView->getAreaGraph();
  if (graph == nullptr)
    return nullptr;
  CArray<CViewArea*> list;
  graph->takeRedrawList(list);
  for (CViewArea* area : list) {
    auto* v = dynamic_cast<CView*>(area->getOwner());
    if (v == nullptr)
      continue;
    const CIntRect& p = area->getPixelRect();
    if (v->isWholeDirty() || v->getDirtyRects().isEmpty()) {
      sectorMap->invalidateRect(CViewRect{double(p.x), double(p.y), double(p.width), double(p.height)}, v);
    } else {
      for (const CViewRect& r : v->getDirtyRects())
        sectorMap->invalidateRect(r, v);
    }
    v->clearDirty();
  }
  return nullptr;
}

void CWindowRenderer::invalidateNativeRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  const double inv = rootView != nullptr ? rootView->getArea().getScale().invPixelRatio : 1.0;
  const int32_t px = CAttrValue::roundToInt(double(x) * sx * inv), py = CAttrValue::roundToInt(double(y) * sy * inv);
  const int32_t pw = CAttrValue::roundToInt(double(w) * sx * inv), ph = CAttrValue::roundToInt(double(h) * sy * inv);
  if (pw < 1 || ph < 1)
    return;
  // X keeps no backing store: the damage is painted once at the end of the
  // loop's turn, over the union of what came in meanwhile.
  damage = unite(damage, CIntRect{px, py, pw, ph});
  if (!damagePosted && isWindowOpen()) {
    damagePosted = true;
    plat::CMainLoop::instance().addTurnHandler(&CWindowRenderer::paintDamage, this);
    plat::CMainLoop::instance().raisePending();
  }
}

void CWindowRenderer::paintDamage(void* self, int64_t) {
  auto* window = static_cast<CWindowRenderer*>(self);
  plat::CMainLoop::instance().removeTurnHandler(&CWindowRenderer::paintDamage, self);
  window->damagePosted = false;
  const CIntRect r = window->damage;
  window->damage = CIntRect{};
  if (r.isEmpty() || !window->isWindowOpen())
    return;
  CAttrMap data;
  data.entry(CString("x")).setReal(r.x);
  data.entry(CString("y")).setReal(r.y);
  data.entry(CString("width")).setReal(r.width);
  data.entry(CString("height")).setReal(r.height);
  logAndRelease(window->runEvent(CString("paint"), data));
}

void CWindowRenderer::cancelDamage() noexcept {
  if (damagePosted)
    plat::CMainLoop::instance().removeTurnHandler(&CWindowRenderer::paintDamage, this);
  damagePosted = false;
  damage = CIntRect{};
}

// ---------------------------------------------------------------- paint

CError* CWindowRenderer::onPaint(CAttrMap& data) {
  ORV_ASSERT_MAIN_THREAD();
  const int64_t t0 = plat::CClock::nowNanos();
  if (CWindowSharedData* shared = sharedData.get()) {
    shared->updateTime();
    CHIDInfo& input = shared->getHIDInfo();
    input.dragX = input.x;
    input.dragY = input.y;
  }
  const int32_t c = paintCount++;
  if (c == 0) {
    if (CError* err = updateScale(false))
      return ORV_ERROR(err, getFullName());
    if (CError* err = sendEvent(CString("render"), false))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = prepareDirtyAreas())
    return ORV_ERROR(err, getFullName());
  if (paintCount == 1)
    applyWindowSize();
  if (sectorMap == nullptr || rootView == nullptr)
    return nullptr;

  CSectorMap& map = *sectorMap;
  map.renderQueue.clear();
  map.workEstimate = 0;
  map.viewPaintCount = 0;
  for (auto* node = map.dirtySet.first(); node != nullptr; node = CMap<int32_t, bool>::next(node)) {
    CSector* s = map.sectorAt(node->key & 0xffff, node->key >> 16);
    if (s == nullptr)
      continue;
    prepareSector(*s);
    if (!s->paintList.isEmpty()) {
      map.renderQueue.add(s);
      map.viewPaintCount += s->paintList.count();
    }
  }
  map.dirtySet.clear();
  int64_t t1 = plat::CClock::nowNanos();
  int64_t t2 = t1;
  paintTimes.workers = 0;

  if (!map.renderQueue.isEmpty()) {
    const int32_t forced = getForcedWorkers();
    const int32_t n = forced >= 0 ? forced : CWindowRendererThread::allowedWorkers();
    if (IViewWindowSink* sink = rootView->getSink())
      sink->prepareSprites(n);
    t2 = plat::CClock::nowNanos();
    map.workEstimate += CWindowRendererThread::kUnitsPerViewPaint * map.viewPaintCount;
    const int32_t workers = forced >= 0 ? forced : CWindowRendererThread::workersFor(map.workEstimate, n);
    paintTimes.workers = std::max(workers, 0);
    if (workers < 1) {
      while (!map.renderQueue.isEmpty()) {
        CSector* s = map.renderQueue.last();
        map.renderQueue.setCount(map.renderQueue.count() - 1);
        renderSector(*s);
      }
    } else {
      CWorkerThreadPool pool;
      for (int32_t i = 0; i < workers; ++i) {
        if (CError* err = pool.addThread(new CWindowRendererThread(this))) {
          map.renderQueue.clear();
          return ORV_ERROR(err, getFullName());
        }
      }
      pool.startAll();
      while (renderNextSector()) {
      }
      // Every thread is idle when it returns; a job error is logged.
      logAndRelease(pool.wait(false));
    }
  }

  const double e = rootView->getArea().getScale().pixelRatio;
  const CViewRect r{readEventReal(data, "x", 0.0) * e, readEventReal(data, "y", 0.0) * e,
                    readEventReal(data, "width", 0.0) * e, readEventReal(data, "height", 0.0) * e};
  CIntRect ri{CAttrValue::roundToInt(r.x), CAttrValue::roundToInt(r.y), CAttrValue::roundToInt(r.width),
              CAttrValue::roundToInt(r.height)};
  const CIntRect d = map.dirtyPixelRect();
  if (d.width != 0 || d.height != 0)
    ri = ri.width != 0 || ri.height != 0 ? unite(ri, d) : d;
  map.dirtyBounds = CViewRect{};
  const int64_t t3 = plat::CClock::nowNanos();
  presentSectors(r, ri);
  const int64_t t4 = plat::CClock::nowNanos();
  paintTimes.prepare = t1 - t0;
  paintTimes.images = t2 - t1;
  paintTimes.render = t3 - t2;
  paintTimes.present = t4 - t3;

  if (paintCount == 1) {
    char line[96];
    std::snprintf(line, sizeof line, "First render time: %.4f s @ %.4f s",
                  double(plat::CClock::nowNanos() - t0) * 1e-9, CStartTime::secondsAt(plat::CClock::nowNanos()));
    logWithName(CString(line));
  }
  // The layer-backing request has no X form.
  layerBackingRequest = false;
  return nullptr;
}

void CWindowRenderer::presentSectors(const CViewRect& r, const CIntRect& ri) {
  plat::CNativeWindow* window = paintWindow();
  if (window == nullptr || ri.isEmpty())
    return;
  // "is-retina-mode" on a display of factor 1: the window halves the picture.
  const int32_t ratio =
      rootView->getArea().getScale().pixelRatio == 2.0 && window->backingFactor() == 1.0 ? 2 : 1;
  const CSectorMap::CRange range = sectorMap->sectorRange(r);
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column)
      if (const CSector* s = sectorMap->sectorAt(column, row))
        s->bitmap.present(*window, CIntRect::intersect(ri, s->windowRect()), presented, ratio);
}

// ---------------------------------------------------------------- sectors

void CWindowRenderer::prepareSector(CSector& s) {
  if (s.isCacheValid()) {
    const CViewRect& d = s.dirty;
    const int32_t x0 = CAttrValue::roundToInt(std::floor(d.x)) - s.position.x;
    const int32_t y0 = CAttrValue::roundToInt(std::floor(d.y)) - s.position.y;
    const int32_t x1 = CAttrValue::roundToInt(std::ceil(d.x + d.width)) - s.position.x;
    const int32_t y1 = CAttrValue::roundToInt(std::ceil(d.y + d.height)) - s.position.y;
    s.clip = CIntRect::intersect(CIntRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, s.local);
    if (s.clip.isEmpty())
      s.clip.width = s.clip.height = 0;
  } else {
    s.clip = s.local;
  }
  s.paintList.clear();
  s.clipRects.clear();
  s.opaqueRects.clear();
  const CPaintContext context{&s.bitmap, s.position.x, s.position.y, s.clip, s.key()};
  bool layered = false;
  for (auto& zList : s.zLists) {
    for (CView* v : zList.value) {
      const CViewArea& area = v->getArea();
      if (!area.isShown() || v->getVisibilityFactor() < kMinVisibility || area.getRect().width <= kMinExtent ||
          !(area.getRect().height > kMinExtent))
        continue;
      CIntRect clip;
      if (!v->clipRectToSector(1, context, clip))
        continue;
      if (!v->prepareForPaint(paintCount))
        continue;
      CIntRect opaque;
      if (!(v->getVisibilityFactor() >= kOpaque && v->getDrawOpacity() >= kOpaque && v->getOpacity() >= kOpaque &&
            v->getOpaqueOffset(1, context, opaque) && v->getOpaqueCoverage() >= kOpaque))
        opaque = CIntRect{};
      sectorMap->workEstimate += int64_t(clip.width) * clip.height;
      s.paintList.add(v);
      s.clipRects.add(clip);
      s.opaqueRects.add(opaque);
      layered = layered || v->needsLayerBitmap();
    }
  }
  // Everything a worker needs is made here, on the window's thread.
  if (s.bitmap.pixels == nullptr)
    logAndRelease(s.bitmap.resize(s.nominalWidth, s.nominalHeight, true));
  if (layered && (s.layers[0].width != s.bitmap.width || s.layers[0].height != s.bitmap.height))
    logAndRelease(s.layers[0].resize(s.bitmap.width, s.bitmap.height));
  if (!s.paintList.isEmpty() && (s.cache.width != s.bitmap.width || s.cache.height != s.bitmap.height))
    logAndRelease(s.cache.resize(s.bitmap.width, s.bitmap.height));
  s.scratchA.setCapacity(std::max(s.scratchA.capacity(), 4 * s.paintList.count() + 4));
  s.scratchB.setCapacity(std::max(s.scratchB.capacity(), 4 * s.paintList.count() + 4));
  s.cacheList.setCapacity(std::max(s.cacheList.capacity(), s.cacheList.count() + s.paintList.count()));
}

bool CWindowRenderer::renderNextSector() {
  queueLock.lock();
  CArray<CSector*, 8>& queue = sectorMap->renderQueue;
  if (queue.isEmpty()) {
    queueLock.unlock();
    return false;
  }
  CSector* s = queue.last();
  const bool more = queue.count() >= 2;
  queue.setCount(queue.count() - 1);
  queueLock.unlock();
  renderSector(*s);
  return more;
}

void CWindowRenderer::subtractRect(const CIntRect& a, const CIntRect& b, CSector::CRectList& out) {
  if (a.right() <= b.x || a.bottom() <= b.y || b.right() <= a.x || b.bottom() <= a.y) {
    out.add(a);
    return;
  }
  const int32_t left = std::max(a.x, b.x);
  const int32_t right = int32_t(std::min(a.right(), b.right()));
  if (a.x < b.x)
    out.add(CIntRect{a.x, a.y, b.x - a.x, a.height});
  if (b.right() < a.right())
    out.add(CIntRect{int32_t(b.right()), a.y, int32_t(a.right() - b.right()), a.height});
  if (a.y < b.y)
    out.add(CIntRect{left, a.y, right - left, b.y - a.y});
  if (b.bottom() < a.bottom())
    out.add(CIntRect{left, int32_t(b.bottom()), right - left, int32_t(a.bottom() - b.bottom())});
}

void CWindowRenderer::renderSector(CSector& s) {
  s.target = &s.bitmap;
  const bool cached = s.isCacheValid();
  // The cache has the bitmap's size (prepareSector): nothing is resized here.
  if (cached && !s.clip.isEmpty())
    logAndRelease(s.bitmap.copyRect(s.cache, s.clip));
  // Painted from nothing, as the headless render paints: what no view
  // covers must not keep the last pass's pixels.
  if (!cached)
    s.bitmap.clearRect(s.clip);
  bool snapshot = cached;
  bool skipping = cached;
  const int32_t count = s.paintList.count();
  for (int32_t i = 0; i < count; ++i) {
    CView* v = s.paintList[i];
    if (v->countsAsDynamic()) {
      if (!snapshot) {
        logAndRelease(s.cache.copyFrom(s.bitmap));
        snapshot = true;
      }
      s.clip = s.clipRects[i];
      v->paintInSector(s);
      skipping = false;
      continue;
    }
    if (skipping && s.isInCache(v))
      continue;
    if (!snapshot && s.cacheList.count() < s.cacheList.capacity())
      s.cacheList.add(v);
    // The parts of the view that no later opaque static view hides, up to
    // the next dynamic view.
    CSector::CRectList* left = &s.scratchA;
    CSector::CRectList* next = &s.scratchB;
    left->clear();
    left->add(s.clipRects[i]);
    for (int32_t j = i + 1; j < count && !s.paintList[j]->countsAsDynamic() && !left->isEmpty(); ++j) {
      const CIntRect& opaque = s.opaqueRects[j];
      if (opaque.width == 0 && opaque.height == 0)
        continue;
      next->clear();
      for (const CIntRect& part : *left)
        if (next->count() + 4 <= next->capacity())
          subtractRect(part, opaque, *next);
        else
          next->add(part);
      std::swap(left, next);
    }
    for (const CIntRect& part : *left) {
      s.clip = part;
      v->paintInSector(s);
    }
  }
  if (!snapshot && s.isCacheValid())
    logAndRelease(s.cache.copyFrom(s.bitmap));
  s.dirty = CViewRect{};
}

} // namespace orv
