#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Other/CIntRect.h"
#include "Other/CLinearBitmap.h"
#include "Other/CLinearBitmapDC.h"
#include "UI/CViewRect.h"

namespace orv {

class CView;

// One tile of a window's sector map: its place in the grid, its bitmap, the
// views that overlap it by z-order value, its dirty rectangle and the cache of
// its static content. The render pass fills the paint lists and the cache;
// the map keeps the rest.
class CSector : public COrvMemAllocator {
public:
  using CViewList = CArray<CView*, 8>;
  using CRectList = CArray<CIntRect, 4>;

  CSector(int32_t nominalWidth, int32_t nominalHeight) noexcept;

  // The cache is valid while it holds a view.
  bool isCacheValid() const noexcept { return !cacheList.isEmpty(); }
  bool isInCache(const CView* view) const noexcept;
  void dropCache() noexcept { cacheList.clear(); }
  // The list of a z-order value, null when the sector has none.
  CViewList* findZList(int32_t z) const noexcept;
  // Grows the dirty rectangle to hold r (r replaces an empty one).
  void addDirty(const CViewRect& r) noexcept;
  // Column | row << 16; ascending keys go row by row.
  int32_t key() const noexcept { return column | row << 16; }
  // The sector's real pixels in the window.
  CIntRect windowRect() const noexcept { return CIntRect{position.x, position.y, local.width, local.height}; }

  int32_t nominalWidth = 0;
  int32_t nominalHeight = 0;
  int32_t column = 0;
  int32_t row = 0;
  CIntRect local;    // x, y always 0; the last column and row may be narrower
  CIntRect position; // window position, nominal size
  CIntRect clip;     // local; set by the render pass
  CLinearBitmapDC bitmap;
  CLinearBitmap* target = nullptr;
  CString stateName;
  CLinearBitmap layers[3];
  CMap<int32_t, CViewList> zLists;
  CLinearBitmap cache;
  CViewList cacheList;
  CViewRect dirty;
  CViewList paintList;
  CRectList clipRects;
  CRectList opaqueRects;
  CRectList scratchA;
  CRectList scratchB;
};

} // namespace orv
