#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"

namespace orv {

class CColor;
class CFont;
class CFontObject;
class CImageLayer;
class CSpriteBlit;
class CView;
struct CIntRect;
struct CPaintContext;

// One line of caption text in the regular style of a font: glyphs, and
// inline images written "[IMG=set#image]" or "[IMG=set#image:colour]" (a
// palette colour, or "Text" for the text colour). The owner sets the fields;
// measure gives the extent in window pixels at the scale, build places the
// text by the alignments and makes a stamp (sprite and whole-pixel position)
// per glyph and image: with a shadow colour first a one-pixel outline and a
// short diagonal shadow, then the text over them. draw blits the stamps into
// a sector. Any other "[" is logged once per text and hides the text up to
// the next "]".
class CCaptionRun {
public:
  CCaptionRun() noexcept = default;
  CCaptionRun(const CCaptionRun&) = delete;
  CCaptionRun& operator=(const CCaptionRun&) = delete;

  // Glyph advances floored, the text's last one rounded (to thousandths of a
  // pixel with fineLastAdvance); the height is the font's ascent plus
  // descent, raised by taller images. 0 x 0 without a font or a text.
  void measure(double& outWidth, double& outHeight, bool fineLastAdvance) const {
    measureAt(scale, outWidth, outHeight, fineLastAdvance);
  }
  // The same at another scale.
  void measureAt(double atScale, double& outWidth, double& outHeight, bool fineLastAdvance) const;
  // Into measuredWidth and measuredHeight.
  void measure() { measure(measuredWidth, measuredHeight, false); }
  // False without a font (nothing to draw).
  bool build();
  // Main thread only (the stamps are dropped before the next build).
  void clearStamps() noexcept { stamps.clear(); }
  // Any render thread; reads only the stamps. clip in the sector's pixels.
  void draw(const CPaintContext& context, const CIntRect& clip) const;
  int32_t stampCount() const noexcept { return stamps.count(); }

  struct CStamp {
    int32_t x;
    int32_t y;
    const CSpriteBlit* sprite;
  };
  const CStamp& stamp(int32_t i) const noexcept { return stamps[i]; }

  // One copy of the text's stamps, moved by dx, dy; color null: the text's
  // own colours.
  void addStamps(const CFont* f, const CColor* color, double dx, double dy);
  // Reads the token at index and leaves index at its last character. layer:
  // the glyph's or image's first layer, null when nothing is drawn;
  // colorName: empty for a glyph.
  void nextToken(const CFont* f, int32_t& index, const CImageLayer*& layer, CString& colorName) const;

  CView* owner = nullptr;
  CFontObject* font = nullptr;
  CString text;
  // Colour-table entries of the owner; -1: none.
  int32_t textColor = -1;
  int32_t shadowColor = -1;
  // Unscaled pixels kept free right of right-aligned text.
  double rightSideGap = 0.0;
  // 1 right/bottom, 0 centre, any other value left/top.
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
  void logError() const;

  CArray<CStamp, 4> stamps;
  // The last text whose mark-up error was logged.
  mutable CString loggedText;
};

} // namespace orv
