#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Other/CIntRect.h"
#include "Other/CLinearBitmapDC.h"
#include "UI/CSector.h"
#include "UI/CViewRect.h"

namespace orv {

class CView;

// A window's pixels as a grid of sectors of about 240 x 144 pixels: per sector
// the views over it by z-order, its dirty rectangle and its cache; for the
// window the dirty sectors (an ordered set of keys) and the bounds of all
// that is dirty. Coordinates are window pixels. Nothing here fails.
//
//   CSectorMap map;
//   map.setup(root, 756, 458, 1.0);              // 4 x 4 sectors of 240 x 144
//   map.invalidateRect({10, 10, 20, 20}, view);  // sector 0 dirty
//   CView* hit = map.viewAt(false, false, 15, 15);
class CSectorMap : public COrvMemAllocator {
public:
  // Columns and rows a rectangle reaches, clamped into the grid; empty is
  // first 0, last -1.
  struct CRange {
    int32_t firstColumn = 0;
    int32_t lastColumn = -1;
    int32_t firstRow = 0;
    int32_t lastRow = -1;
    bool isEmpty() const noexcept { return firstColumn > lastColumn || firstRow > lastRow; }
    bool contains(int32_t column, int32_t row) const noexcept {
      return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
    }
    friend bool operator==(const CRange&, const CRange&) = default;
  };

  CSectorMap() noexcept = default;
  ~CSectorMap();
  CSectorMap(const CSectorMap&) = delete;
  CSectorMap& operator=(const CSectorMap&) = delete;

  // Builds the grid for a root view of width x height pixels at pixel ratio
  // scale, or adjusts it in place when only the last column or row changed.
  void setup(CView* root, double width, double height, double scale);
  void invalidateRect(const CViewRect& r, CView* view);
  void updateViewRect(CView* view, const CViewRect& oldRect, const CViewRect& newRect);
  void removeView(CView* view, const CViewRect& r);
  // No cache may restore the view's pixels (view may be null).
  void dropView(const CViewRect& r, CView* view);
  // The topmost view at the point; with forHint the first view from there up
  // that has a "hint".
  CView* viewAt(bool forHint, bool skipClickThrough, double x, double y) const;
  bool isCached(const CSector* sector, const CView* view) const noexcept;
  CRange sectorRange(const CViewRect& r) const noexcept;
  // The dirty bounds on the window's pixel grid, snapped outward to points.
  CIntRect dirtyPixelRect() const noexcept;
  // Frees the sectors, the queue and the dirty set; the map is then empty.
  void destroy() noexcept;

  CSector* sectorAt(int32_t column, int32_t row) const noexcept {
    return column >= 0 && column < columns && row >= 0 && row < rows ? sectors[row * columns + column] : nullptr;
  }
  void markDirty(const CSector* sector) { dirtySet[sector->key()] = true; }

  double scale = 1.0;
  int32_t sectorWidth = 256;
  int32_t sectorHeight = 128;
  int32_t columns = 0;
  int32_t rows = 0;
  CLinearBitmapDC windowBitmap; // geometry only
  CArray<CSector*> sectors;     // owned, row by row
  CViewRect dirtyBounds;
  CMap<int32_t, bool> dirtySet;
  CArray<CSector*, 8> renderQueue;
  int64_t workEstimate = 0;
  int32_t viewPaintCount = 0;

private:
  static void addToBox(CViewRect& box, const CViewRect& r) noexcept;
  // Adds every shown view of the tree to the sectors its rectangle reaches.
  void addViewTree(CView* view);
  void adjustLastColumn(int32_t width);
  void adjustLastRow(int32_t height);
};

} // namespace orv
