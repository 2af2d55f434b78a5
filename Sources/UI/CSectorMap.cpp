#include "UI/CSectorMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/CView.h"

namespace orv {
namespace {

constexpr double kEmpty = 1e-5;
constexpr int32_t kBaseLong = 240;
constexpr int32_t kBaseShort = 144;

bool isEmptyRect(const CViewRect& r) noexcept { return !(r.width >= kEmpty) || !(r.height >= kEmpty); }

CViewRect pixelRectOf(const CView* view) noexcept {
  const CIntRect& p = view->getArea().getPixelRect();
  return CViewRect{double(p.x), double(p.y), double(p.width), double(p.height)};
}

int32_t roundUpTo(int64_t v, int64_t step) noexcept {
  return int32_t(std::min<int64_t>(INT32_MAX, (v + step - 1) / step * step));
}

// The first index from which the span [lo, hi) of pixels falls, clamped into
// 0 .. count - 1. The edge is clamped into [-1, limit + 1] before it is
// truncated: beyond that every value gives the same index.
int32_t cellOf(double edge, int32_t size, int32_t count) noexcept {
  const double limit = double(size) * count + 1.0;
  const int64_t e = int64_t(std::clamp(edge, -1.0, limit));
  return int32_t(std::clamp<int64_t>(e / size, 0, count - 1));
}

void removeFirst(CSector::CViewList& list, CView* view) noexcept {
  const int32_t i = list.indexOf(view);
  if (i >= 0)
    list.removeAt(i);
}

} // namespace

CSectorMap::~CSectorMap() { destroy(); }

void CSectorMap::destroy() noexcept {
  for (CSector* s : sectors)
    delete s;
  sectors.clear();
  renderQueue.clear();
  dirtySet.clear();
  logAndRelease(windowBitmap.resize(0, 0));
  columns = 0;
  rows = 0;
}

void CSectorMap::addToBox(CViewRect& box, const CViewRect& r) noexcept {
  if (box.width < kEmpty || box.height < kEmpty) {
    box = r;
    return;
  }
  const double l = std::min(box.x, r.x), t = std::min(box.y, r.y);
  const double rt = std::max(box.x + box.width, r.x + r.width), b = std::max(box.y + box.height, r.y + r.height);
  box = CViewRect{l, t, rt - l, b - t};
}

CSectorMap::CRange CSectorMap::sectorRange(const CViewRect& r) const noexcept {
  CRange range;
  if (isEmptyRect(r) || columns <= 0 || rows <= 0 || !(r.x == r.x) || !(r.y == r.y))
    return range;
  range.firstColumn = cellOf(std::floor(r.x), sectorWidth, columns);
  range.lastColumn = cellOf(std::ceil(r.x + r.width) - 1.0, sectorWidth, columns);
  range.firstRow = cellOf(std::floor(r.y), sectorHeight, rows);
  range.lastRow = cellOf(std::ceil(r.y + r.height) - 1.0, sectorHeight, rows);
  return range;
}

void CSectorMap::setup(CView* root, double width, double height, double s) {
  if (!(s > 0.0) || !std::isfinite(s))
    s = 1.0;
  scale = s;
  int64_t p = int64_t(std::round(std::min(100.0 * s, 1e6)));
  if (p < 1)
    p = 1;
  if (p % 100 == 0)
    p /= 100;
  else if (p % 10 == 0)
    p /= 10;
  const int32_t step = int32_t(p);

  const bool tall = height > width;
  const int32_t sw = roundUpTo(tall ? kBaseShort : kBaseLong, p);
  const int32_t sh = roundUpTo(tall ? kBaseLong : kBaseShort, p);
  const int32_t W = std::max(0, CAttrValue::roundToInt(width));
  const int32_t H = std::max(0, CAttrValue::roundToInt(height));
  const int32_t cols = int32_t((int64_t(W) + sw - 1) / sw);
  const int32_t rws = int32_t((int64_t(H) + sh - 1) / sh);

  windowBitmap.scale = s;
  windowBitmap.step = step;
  windowBitmap.pixelRect = CIntRect{0, 0, roundUpTo(W, p), roundUpTo(H, p)};

  if (sw == sectorWidth && sh == sectorHeight && cols == columns && rws == rows && cols > 0 && rws > 0) {
    adjustLastColumn(W - sw * (cols - 1));
    adjustLastRow(H - sh * (rws - 1));
    if (sectors[0]->bitmap.scale != s || sectors[0]->bitmap.step != step)
      for (CSector* sector : sectors) {
        sector->bitmap.scale = s;
        sector->bitmap.step = step;
      }
    return;
  }

  const int32_t oldColumns = columns, oldRows = rows;
  CArray<CSector*> old(std::move(sectors));
  sectors.clear();
  if (sw != sectorWidth || sh != sectorHeight) {
    for (CSector* sector : old)
      delete sector;
    old.clear();
  }
  sectorWidth = sw;
  sectorHeight = sh;
  columns = cols;
  rows = rws;
  dirtyBounds = CViewRect{0.0, 0.0, width, height};
  dirtySet.clear();
  sectors.setCount(cols * rws);
  for (int32_t j = 0; j < rws; ++j)
    for (int32_t i = 0; i < cols; ++i) {
      CSector* sector = nullptr;
      if (!old.isEmpty() && i < oldColumns && j < oldRows)
        std::swap(sector, old[j * oldColumns + i]);
      if (sector == nullptr) {
        sector = new CSector(sw, sh);
        logAndRelease(sector->bitmap.resize(sw, sh, true));
      }
      sector->column = i;
      sector->row = j;
      sector->local = CIntRect{0, 0, i == cols - 1 ? W - i * sw : sw, j == rws - 1 ? H - j * sh : sh};
      sector->position = CIntRect{i * sw, j * sh, sw, sh};
      sector->bitmap.scale = s;
      sector->bitmap.step = step;
      sector->bitmap.pixelRect = sector->position;
      sector->dropCache();
      sector->zLists.clear();
      markDirty(sector);
      sectors[j * cols + i] = sector;
    }
  for (CSector* sector : old)
    delete sector;
  if (root != nullptr)
    addViewTree(root);
}

void CSectorMap::adjustLastColumn(int32_t width) {
  for (int32_t j = 0; j < rows; ++j) {
    CSector* sector = sectors[j * columns + columns - 1];
    if (sector->local.width == width)
      return;
    sector->local.width = width;
    sector->dropCache();
    const CIntRect r = sector->windowRect();
    if (r.width > 0 && r.height > 0)
      addToBox(dirtyBounds, CViewRect{double(r.x), double(r.y), double(r.width), double(r.height)});
    markDirty(sector);
  }
}

void CSectorMap::adjustLastRow(int32_t height) {
  for (int32_t i = 0; i < columns; ++i) {
    CSector* sector = sectors[(rows - 1) * columns + i];
    if (sector->local.height == height)
      return;
    sector->local.height = height;
    sector->dropCache();
    const CIntRect r = sector->windowRect();
    if (r.width > 0 && r.height > 0)
      addToBox(dirtyBounds, CViewRect{double(r.x), double(r.y), double(r.width), double(r.height)});
    markDirty(sector);
  }
}

void CSectorMap::addViewTree(CView* view) {
  // One walk in tree order: each sector gets its views parents first.
  if (view->getArea().isShown()) {
    const CRange range = sectorRange(pixelRectOf(view));
    const int32_t z = view->getZIndex();
    for (int32_t j = range.firstRow; j <= range.lastRow; ++j)
      for (int32_t i = range.firstColumn; i <= range.lastColumn; ++i)
        sectors[j * columns + i]->zLists[z].add(view);
  }
  const int32_t n = view->getChildCount();
  for (int32_t k = 0; k < n; ++k)
    if (auto* child = dynamic_cast<CView*>(view->getChild(k)))
      addViewTree(child);
}

CIntRect CSectorMap::dirtyPixelRect() const noexcept {
  const double s = windowBitmap.scale;
  const CViewRect& d = dirtyBounds;
  const int32_t x0 = CAttrValue::roundToInt(std::floor(d.x / s) * s);
  const int32_t y0 = CAttrValue::roundToInt(std::floor(d.y / s) * s);
  const int32_t x1 = CAttrValue::roundToInt(std::ceil((d.x + d.width) / s) * s);
  const int32_t y1 = CAttrValue::roundToInt(std::ceil((d.y + d.height) / s) * s);
  const CIntRect& b = windowBitmap.pixelRect;
  const int64_t X = std::max<int64_t>(x0, b.x), X1 = std::min<int64_t>(x1, b.right());
  const int64_t Y = std::max<int64_t>(y0, b.y), Y1 = std::min<int64_t>(y1, b.bottom());
  if (X1 > X && Y1 > Y)
    return CIntRect{int32_t(X), int32_t(Y), int32_t(X1 - X), int32_t(Y1 - Y)};
  return CIntRect{x0, y0, 0, 0};
}

void CSectorMap::invalidateRect(const CViewRect& r, CView* view) {
  if (isEmptyRect(r))
    return;
  addToBox(dirtyBounds, r);
  const CRange range = sectorRange(r);
  const bool isStatic = view != nullptr && !view->isDynamic();
  for (int32_t j = range.firstRow; j <= range.lastRow; ++j)
    for (int32_t i = range.firstColumn; i <= range.lastColumn; ++i) {
      CSector* sector = sectors[j * columns + i];
      if (isStatic && sector->isInCache(view))
        sector->dropCache();
      sector->addDirty(r);
      markDirty(sector);
    }
}

void CSectorMap::updateViewRect(CView* view, const CViewRect& oldRect, const CViewRect& newRect) {
  if (!isEmptyRect(oldRect))
    addToBox(dirtyBounds, oldRect);
  if (!isEmptyRect(newRect))
    addToBox(dirtyBounds, newRect);
  const CRange o = sectorRange(oldRect), n = sectorRange(newRect);
  const int32_t z = view->getZIndex();
  const bool beyond = o.isEmpty() || n.firstColumn < o.firstColumn || n.lastColumn > o.lastColumn ||
                      n.firstRow < o.firstRow || n.lastRow > o.lastRow;
  if (!n.isEmpty() && beyond)
    for (int32_t j = n.firstRow; j <= n.lastRow; ++j)
      for (int32_t i = n.firstColumn; i <= n.lastColumn; ++i) {
        if (o.contains(i, j))
          continue;
        CSector* sector = sectors[j * columns + i];
        sector->addDirty(newRect);
        CSector::CViewList& list = sector->zLists[z];
        if (list.indexOf(view) < 0)
          list.add(view);
        markDirty(sector);
      }
  if (o.isEmpty())
    return;
  const bool isStatic = !view->isDynamic();
  for (int32_t j = o.firstRow; j <= o.lastRow; ++j)
    for (int32_t i = o.firstColumn; i <= o.lastColumn; ++i) {
      CSector* sector = sectors[j * columns + i];
      sector->addDirty(oldRect);
      markDirty(sector);
      if (n.contains(i, j))
        continue;
      if (isStatic && sector->isInCache(view))
        sector->dropCache();
      if (CSector::CViewList* list = sector->findZList(z))
        removeFirst(*list, view);
    }
}

void CSectorMap::removeView(CView* view, const CViewRect& r) {
  if (isEmptyRect(r))
    return;
  addToBox(dirtyBounds, r);
  const CRange range = sectorRange(r);
  const int32_t z = view->getZIndex();
  const bool isStatic = !view->isDynamic();
  for (int32_t j = range.firstRow; j <= range.lastRow; ++j)
    for (int32_t i = range.firstColumn; i <= range.lastColumn; ++i) {
      CSector* sector = sectors[j * columns + i];
      CSector::CViewList* list = sector->findZList(z);
      if (list == nullptr)
        continue;
      if (isStatic && sector->isInCache(view))
        sector->dropCache();
      else
        sector->addDirty(r);
      markDirty(sector);
      removeFirst(*list, view);
    }
}

void CSectorMap::dropView(const CViewRect& r, CView* view) {
  if (isEmptyRect(r) || columns <= 0 || rows <= 0)
    return;
  const CRange range = sectorRange(r);
  for (int32_t j = range.firstRow; j <= range.lastRow; ++j)
    for (int32_t i = range.firstColumn; i <= range.lastColumn; ++i) {
      CSector* sector = sectors[j * columns + i];
      if (sector->isInCache(view))
        sector->dropCache();
      markDirty(sector);
    }
}

CView* CSectorMap::viewAt(bool forHint, bool skipClickThrough, double x, double y) const {
  if (columns <= 0 || rows <= 0 || !(x == x) || !(y == y))
    return nullptr;
  const double rx = std::round(std::clamp(x, -1.0, double(sectorWidth) * columns + 1.0));
  const double ry = std::round(std::clamp(y, -1.0, double(sectorHeight) * rows + 1.0));
  const int64_t column = int64_t(rx) / sectorWidth, row = int64_t(ry) / sectorHeight;
  if (rx < 0 || ry < 0 || column >= columns || row >= rows)
    return nullptr;
  const CSector* sector = sectors[int32_t(row) * columns + int32_t(column)];
  for (auto* node = sector->zLists.last(); node != nullptr; node = CMap<int32_t, CSector::CViewList>::prev(node)) {
    const CSector::CViewList& list = node->value;
    for (int32_t k = list.count() - 1; k >= 0; --k) {
      CView* v = list[k];
      if (!v->getArea().isShown() || v->getVisibilityFactor() == 0.0)
        continue;
      if (v->isDecorative && !(forHint && !v->getAttrString("hint").isEmpty()))
        continue;
      if (skipClickThrough && v->isClickThrough)
        continue;
      const CIntRect& p = v->getArea().getPixelRect();
      if (x < p.x || x >= double(p.right()) || y < p.y || y >= double(p.bottom()))
        continue;
      if (!forHint)
        return v;
      for (CView* h = v; h != nullptr; h = h->getParentView())
        if (!h->getAttrString("hint").isEmpty())
          return h;
    }
  }
  return nullptr;
}

bool CSectorMap::isCached(const CSector* sector, const CView* view) const noexcept {
  return sector != nullptr && view != nullptr && !view->isDynamic() && sector->isInCache(view);
}

} // namespace orv
