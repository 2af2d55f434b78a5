#include "UI/CSector.h"

namespace orv {

CSector::CSector(int32_t w, int32_t h) noexcept : nominalWidth(w), nominalHeight(h), target(&bitmap) {}

bool CSector::isInCache(const CView* view) const noexcept {
  for (CView* v : cacheList)
    if (v == view)
      return true;
  return false;
}

CSector::CViewList* CSector::findZList(int32_t z) const noexcept {
  auto* node = zLists.find(z);
  return node != nullptr ? &node->value : nullptr;
}

void CSector::addDirty(const CViewRect& r) noexcept {
  if (dirty.width < 1e-5 || dirty.height < 1e-5) {
    dirty = r;
    return;
  }
  const double l = std::min(dirty.x, r.x), t = std::min(dirty.y, r.y);
  const double rt = std::max(dirty.x + dirty.width, r.x + r.width);
  const double b = std::max(dirty.y + dirty.height, r.y + r.height);
  dirty = CViewRect{l, t, rt - l, b - t};
}

} // namespace orv
