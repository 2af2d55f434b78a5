#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"

namespace orv {

class CFontObject;
class CSpriteBlit;
class CView;
struct CIntRect;
struct CPaintContext;

// The glyph run of one caption: its owner sets the fields, measure gives
// the text's extent in window pixels for the font at the scale, build
// places the text in the area by the alignments and requests a sprite per
// glyph (first the shadow outline when a shadow entry is set, then the text),
// draw blits them into a sector. Plain text only: the inline mark-up of
// captions is drawn as it is written.
class CCaptionRun {
public:
  CCaptionRun() noexcept = default;
  CCaptionRun(const CCaptionRun&) = delete;
  CCaptionRun& operator=(const CCaptionRun&) = delete;

  // Width: the glyph advances; height: the font's height (ascent plus
  // descent when it gives none). 0 x 0 without font or text.
  void measure() noexcept;
  // False without a font (nothing to draw).
  bool build();
  // Main thread only (the stamps are dropped before the next build).
  void clearStamps() noexcept { stamps.clear(); }
  // Any render thread; reads only the stamps. clip in the sector's pixels.
  void draw(const CPaintContext& context, const CIntRect& clip) const;
  int32_t stampCount() const noexcept { return stamps.count(); }

  CView* owner = nullptr;
  CFontObject* font = nullptr;
  CString text;
  // Colour-table entries of the owner; -1: none.
  int32_t textColor = -1;
  int32_t shadowColor = -1;
  // Unscaled pixels kept free right of right-aligned text.
  double rightSideGap = 0.0;
  // -1 left/top, 0 centre, 1 right/bottom.
  int32_t alignH = -1;
  int32_t alignV = -1;
  // The area in window pixels and its right inner border.
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  double rightInner = 0.0;
  double scale = 0.0;
  double measuredWidth = 0.0;
  double measuredHeight = 0.0;

private:
  struct CStamp {
    const CSpriteBlit* sprite;
    int32_t x;
    int32_t y;
  };
  void stampText(int32_t colorEntry, double dx, double dy);

  CArray<CStamp> stamps;
};

} // namespace orv
