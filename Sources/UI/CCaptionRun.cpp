#include "UI/CCaptionRun.h"

#include <algorithm>
#include <cmath>

#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "UI/CPaintContext.h"
#include "UI/CView.h"
#include "UI/Resources/CFontObject.h"

namespace orv {

namespace {

const CFont* measuringFont(const CFontObject* font) noexcept {
  return font != nullptr ? font->measuringFont() : nullptr;
}

// A glyph's advance in window pixels at the scale.
double advanceOf(const CImage* glyph, double scale) noexcept {
  const CImageLayerData& d = glyph->layer(0)->data;
  return d.advance * d.invScale * scale;
}

// The layer a glyph is drawn from at the display scale: the one drawn for
// the scale nearest to it (a font baked at scales 1 and 2 draws its 2.0
// layers at scale 2 as they are, and resamples from them at 1.5).
const CImageLayer* nearestLayer(const CImage* glyph, double scale) noexcept {
  const CImageLayer* best = glyph->layer(0);
  for (int32_t l = 1; l < glyph->layerCount(); ++l) {
    const CImageLayer* layer = glyph->layer(l);
    if (std::fabs(layer->data.scale - scale) < std::fabs(best->data.scale - scale))
      best = layer;
  }
  return best;
}

} // namespace

void CCaptionRun::measure() noexcept {
  measuredWidth = measuredHeight = 0.0;
  const CFont* f = measuringFont(font);
  if (f == nullptr || text.isEmpty())
    return;
  double w = 0.0;
  for (int32_t i = 0; i < text.length(); ++i)
    if (const CImage* glyph = f->glyph(text.charAt(i)))
      w += advanceOf(glyph, scale);
  measuredWidth = w;
  measuredHeight = (f->height > 0.0 ? f->height : f->ascent + f->descent) * scale;
}

bool CCaptionRun::build() {
  stamps.clear();
  if (measuringFont(font) == nullptr)
    return false;
  if (text.isEmpty() || owner == nullptr)
    return true;
  if (shadowColor >= 0) {
    static const double kRing[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& d : kRing)
      stampText(shadowColor, d[0], d[1]);
    const int32_t n = int32_t(std::lround(scale));
    for (int32_t k = 1; k <= n; ++k) {
      const double d = 0.75 * scale * k / n;
      stampText(shadowColor, d, d);
    }
  }
  if (textColor >= 0)
    stampText(textColor, 0, 0);
  return true;
}

void CCaptionRun::stampText(int32_t colorEntry, double dx, double dy) {
  const CFont* f = measuringFont(font);
  double left = x;
  if (alignH > 0)
    left += width - measuredWidth - rightSideGap * scale - rightInner;
  else if (alignH == 0)
    left += std::max(0.0, (width - measuredWidth) / 2.0);
  double top = y;
  if (alignV > 0)
    top += height - measuredHeight;
  else if (alignV == 0)
    top += (height - measuredHeight) / 2.0;
  const CColor* color = owner->getColor(colorEntry);
  // The glyph origin is the pen on the baseline.
  const double baseline = top + f->ascent * scale + dy;
  double pen = left + dx;
  for (int32_t i = 0; i < text.length(); ++i) {
    const CImage* glyph = f->glyph(text.charAt(i));
    if (glyph == nullptr)
      continue;
    const CSpriteBlit* sprite = nullptr;
    owner->requestImagePrepare(sprite, &nearestLayer(glyph, scale)->data, color, true, false, 1.0);
    if (sprite != nullptr)
      stamps.add(CStamp{sprite, int32_t(std::lround(pen)), int32_t(std::lround(baseline))});
    pen += advanceOf(glyph, scale);
  }
}

void CCaptionRun::draw(const CPaintContext& context, const CIntRect& clip) const {
  if (context.target == nullptr)
    return;
  for (const CStamp& s : stamps)
    CLinearBitmap::drawSprite(*context.target, *s.sprite, s.x - context.x, s.y - context.y, clip);
}

} // namespace orv
