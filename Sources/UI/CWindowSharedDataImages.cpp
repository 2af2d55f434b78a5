// Image preparation of CWindowSharedData: the request pool, the queue per
// display scale and the preparation pass.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CWorkerThreadPool.h"
#include "Other/CImageLayerData.h"
#include "Platform/CThreadRole.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

// Work units per output pixel and per byte touched, and the units of one
// thread's share (1 / 800,000).
constexpr int64_t kUnitsPerPixel = 35;
constexpr int64_t kUnitsPerByte = 14;
constexpr double kThreadsPerUnit = 1.25e-6;

int64_t atLeastZero(int64_t v) noexcept { return v > 0 ? v : 0; }

} // namespace

CError* CWindowSharedData::CPrepareThread::process() noexcept {
  while (owner->prepareNext(*entry)) {
  }
  return nullptr;
}

CWindowSharedData::CSpriteRequest* CWindowSharedData::takeRequest() {
  ORV_ASSERT_MAIN_THREAD();
  if (freeHead == nullptr) {
    // One allocation per page; records are linked from the last one, so the
    // page's first record is handed out first.
    auto* page = static_cast<CSpriteRequest*>(COrvMemAllocator::allocate(sizeof(CSpriteRequest) * kRequestPageSize));
    for (int32_t i = kRequestPageSize - 1; i >= 0; --i) {
      CSpriteRequest* r = ::new (page + i) CSpriteRequest();
      r->link = freeHead;
      freeHead = r;
    }
    requestPages.add(page);
  }
  CSpriteRequest* r = freeHead;
  freeHead = static_cast<CSpriteRequest*>(r->link);
  r->link = inUseHead;
  inUseHead = r;
  if (inUseTail == nullptr)
    inUseTail = r;
  ++inUseCount;
  return r;
}

CWindowSharedData::CPrepareEntry* CWindowSharedData::entryForScale(double scale) {
  for (CPrepareEntry* entry : prepareEntries)
    if (entry->scale == scale)
      return entry;
  auto* entry = new CPrepareEntry();
  entry->scale = scale;
  prepareEntries.add(entry);
  return entry;
}

const CWindowSharedData::CPrepareEntry* CWindowSharedData::findPrepareEntry(double scale) const noexcept {
  for (const CPrepareEntry* entry : prepareEntries)
    if (entry->scale == scale)
      return entry;
  return nullptr;
}

void CWindowSharedData::requestSprite(CSpriteRequest& r, const CImageLayerData* layer, const CColor* color,
                                      bool ignoreColorOpacity, double opacity, double scale) {
  ORV_ASSERT_MAIN_THREAD();
  // An encoded layer is drawn unscaled at any scale; no layer draws nothing.
  if (layer == nullptr || layer->encoded) {
    CSpriteBlit::prepare(r, layer, color, ignoreColorOpacity, opacity);
    return;
  }
  CPrepareEntry* entry = entryForScale(scale);
  const CImageLayerData* done = nullptr;
  if (layer->findScaled(scale, done)) {
    CSpriteBlit::prepare(r, done, color, ignoreColorOpacity, opacity);
    return;
  }
  r.opacity = opacity;
  r.color = color;
  r.ignoreColorOpacity = ignoreColorOpacity ? 1 : 0;
  // Until its layer is ready the record draws nothing.
  r.alpha = 0;
  r.partial = 0;
  entry->pending[layer].add(&r);
  // Products in 64 bits: a 20,000 x 20,000 layer at factor 2 is 6.4e9 bytes.
  const int64_t w = layer->width, h = layer->height;
  if (scale == layer->scale) {
    entry->workA += atLeastZero(w) * atLeastZero(h);
    return;
  }
  int64_t sw = 0, sh = 0;
  layer->getScaledSize(scale, sw, sh);
  const int64_t own = atLeastZero(w) * atLeastZero(h);
  const int64_t scaled = atLeastZero(sw) * atLeastZero(sh);
  entry->workA += scaled;
  entry->workB += std::max(own, scaled) * atLeastZero(layer->format);
}

bool CWindowSharedData::prepareNext(CPrepareEntry& entry) {
  CArray<CSpriteRequest*, 8> records;
  const CImageLayerData* layer = nullptr;
  bool more = false;
  {
    prepareLock.lock();
    auto* node = entry.pending.first();
    if (node == nullptr) {
      prepareLock.unlock();
      return false;
    }
    layer = node->key;
    records = std::move(node->value);
    more = entry.pending.count() >= 2;
    entry.pending.erase(node);
    prepareLock.unlock();
  }
  const CImageLayerData* scaled = layer->getScaled(entry.scale);
  if (scaled == nullptr) {
    // Nothing draws the layer; later requests find the layer's null copy, so
    // this is logged once per layer and scale.
    char line[128];
    std::snprintf(line, sizeof line, "Unable to scale an image layer of %d x %d to %.4f", int(layer->width),
                  int(layer->height), entry.scale);
    log(line);
  }
  for (CSpriteRequest* r : records)
    CSpriteBlit::prepare(*r, scaled, r->color, r->ignoreColorOpacity != 0, r->opacity);
  return more;
}

int32_t CWindowSharedData::prepareThreadCount(int64_t workA, int64_t workB, int32_t maxThreads,
                                              int32_t layers) noexcept {
  const double units = double(kUnitsPerPixel) * double(workA) + double(kUnitsPerByte) * double(workB);
  const double rounded = std::floor(units * kThreadsPerUnit + 0.5);
  int64_t t = rounded > double(INT32_MAX) ? INT32_MAX : int64_t(rounded);
  t = std::min<int64_t>(t, maxThreads);
  t = std::min<int64_t>(t, int64_t(layers) - 1);
  return t < 1 ? 0 : int32_t(t);
}

void CWindowSharedData::prepareImages(int32_t maxThreads) {
  ORV_ASSERT_MAIN_THREAD();
  for (CPrepareEntry* entry : prepareEntries) {
    const int32_t layers = entry->pending.count();
    if (layers == 0)
      continue;
    const int32_t t = prepareThreadCount(entry->workA, entry->workB, maxThreads, layers);
    entry->workA = entry->workB = 0;
    if (t < 1) {
      while (prepareNext(*entry)) {
      }
      continue;
    }
    CWorkerThreadPool pool;
    for (int32_t i = 0; i < t; ++i)
      logAndRelease(pool.addThread(new CPrepareThread(this, entry)));
    pool.startAll();
    while (prepareNext(*entry)) {
    }
    logAndRelease(pool.wait(true));
  }
  // Every record handed out since the last pass is free again; its blit
  // stays as it is until a view takes it anew.
  if (inUseHead != nullptr) {
    inUseTail->link = freeHead;
    freeHead = inUseHead;
    inUseHead = inUseTail = nullptr;
    inUseCount = 0;
  }
}

void CWindowSharedData::freePrepareState() noexcept {
  for (CPrepareEntry* entry : prepareEntries)
    delete entry;
  prepareEntries.clear();
  for (CSpriteRequest* page : requestPages)
    COrvMemAllocator::free(page);
  requestPages.clear();
  freeHead = inUseHead = inUseTail = nullptr;
  inUseCount = 0;
}

} // namespace orv
