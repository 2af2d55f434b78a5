#include "UI/CCaptionRun.h"

#include <algorithm>
#include <cmath>

#include "Core/CLog.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "UI/CDynamicPalette.h"
#include "UI/CPaintContext.h"
#include "UI/CView.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {

namespace {

const CFont* regularFont(const CFontObject* font) noexcept {
  return font != nullptr ? font->measuringFont() : nullptr;
}

// Window pixels per layer pixel; a layer without a usable scale counts as
// drawn for scale 1.
double layerFactor(const CImageLayerData& d, double scale) noexcept {
  return d.scale > 0.0 && std::isfinite(d.scale) ? scale / d.scale : scale;
}

// To 1/128 pixel, then to a whole pixel, both halves away from zero.
int32_t toPixel(double v) noexcept {
  const double r = std::round(std::round(v * 128.0) / 128.0);
  return std::isfinite(r) ? int32_t(std::clamp(r, -1.0e9, 1.0e9)) : 0;
}

// The layer a glyph is drawn from: the one drawn for the scale nearest the
// display scale (a font baked at scales 1 and 2 draws its 2.0 layers at
// scale 2 as they are, and resamples from them at 1.5).
const CImageLayer* nearestLayer(const CImage* glyph, double scale) noexcept {
  const CImageLayer* best = glyph->layer(0);
  for (int32_t l = 1; l < glyph->layerCount(); ++l) {
    const CImageLayer* layer = glyph->layer(l);
    if (std::fabs(layer->data.scale - scale) < std::fabs(best->data.scale - scale))
      best = layer;
  }
  return best;
}

int32_t findChar(const CString& text, uint32_t c, int32_t from) noexcept {
  for (int32_t i = std::max(from, 0); i < text.length(); ++i)
    if (text.charAt(i) == c)
      return i;
  return -1;
}

} // namespace

void CCaptionRun::logError() const {
  if (loggedText == text)
    return;
  loggedText = text;
  log(CString("Errors in caption: ") + CString::copyNarrow(text));
}

void CCaptionRun::nextToken(const CFont* f, int32_t& index, const CImageLayer*& layer, CString& colorName) const {
  layer = nullptr;
  colorName = CString();
  const uint32_t c = text.charAt(index);
  if (c != '[') {
    const CImage* glyph = f->glyph(c);
    layer = glyph != nullptr ? glyph->layer(0) : nullptr;
    return;
  }
  static const char kOpen[] = "IMG=";
  bool image = index + 4 < text.length();
  for (int32_t k = 0; image && k < 4; ++k)
    image = text.charAt(index + 1 + k) == uint8_t(kOpen[k]);
  const int32_t sharp = image ? findChar(text, '#', index + 5) : -1;
  const int32_t close = sharp >= 0 ? findChar(text, ']', sharp + 1) : -1;
  if (sharp < 0 || close < 0) {
    logError();
    const int32_t next = findChar(text, ']', index + 1);
    index = next >= 0 ? next : text.length() - 1;
    return;
  }
  int32_t colon = findChar(text, ':', sharp + 1);
  if (colon > close)
    colon = -1;
  const CString setName = text.mid(index + 5, sharp - index - 5);
  const CString imageName = text.mid(sharp + 1, (colon >= 0 ? colon : close) - sharp - 1);
  colorName = colon >= 0 ? text.mid(colon + 1, close - colon - 1) : CString("Text");
  const CImage* found = CImageSetObject::findImage(setName, imageName, true);
  layer = found != nullptr ? found->layer(0) : nullptr;
  index = close;
}

void CCaptionRun::measureAt(double atScale, double& outWidth, double& outHeight, bool fineLastAdvance) const {
  outWidth = outHeight = 0.0;
  const CFont* f = regularFont(font);
  if (f == nullptr || text.isEmpty())
    return;
  double w = 0.0;
  double h = atScale * (f->descent + f->ascent);
  CString colorName;
  for (int32_t i = 0; i < text.length(); ++i) {
    const CImageLayer* layer = nullptr;
    nextToken(f, i, layer, colorName);
    if (layer == nullptr)
      continue;
    const CImageLayerData& d = layer->data;
    const double factor = layerFactor(d, atScale);
    if (!colorName.isEmpty()) {
      w += std::round((double(d.fullWidth) + d.width) * factor);
      h = std::max(h, (double(d.fullHeight) + d.height) * factor);
    } else {
      const double a = d.advance * factor;
      if (i == text.length() - 1)
        w += fineLastAdvance ? std::round(a * 1000.0) / 1000.0 : std::round(a);
      else
        w += std::floor(a);
    }
  }
  outWidth = w;
  outHeight = h;
}

bool CCaptionRun::build() {
  stamps.clear();
  const CFont* f = regularFont(font);
  if (f == nullptr)
    return false;
  if (text.isEmpty() || owner == nullptr)
    return true;
  if (shadowColor >= 0) {
    const CColor* shadow = owner->getColor(shadowColor);
    addStamps(f, shadow, -1, 0);
    addStamps(f, shadow, 0, -1);
    addStamps(f, shadow, 1, 0);
    addStamps(f, shadow, 0, 1);
    const int32_t n = int32_t(std::clamp(std::round(scale), 0.0, 64.0));
    for (int32_t k = 1; k <= n; ++k) {
      const double d = scale * 0.75 * k / n;
      addStamps(f, shadow, d, d);
    }
  }
  addStamps(f, nullptr, 0, 0);
  return true;
}

void CCaptionRun::addStamps(const CFont* f, const CColor* color, double dx, double dy) {
  if (f == nullptr || owner == nullptr)
    return;
  const double a = f->ascent * scale;
  const double d = f->descent * scale;
  double pen = x;
  if (alignH == 1)
    pen += width - measuredWidth - rightSideGap * scale - rightInner;
  else if (alignH == 0)
    pen += std::max(0.0, (width - measuredWidth) * 0.5);
  pen += dx;
  double top = y;
  if (alignV == 1)
    top += height - measuredHeight;
  else if (alignV == 0)
    top += (height - measuredHeight) * 0.5;
  const int32_t baseline = toPixel(top + dy + a + (measuredHeight - a - d) * 0.5);
  CDynamicPalette* palette = nullptr;
  bool paletteFound = false;
  // The text colour is looked up once a copy.
  const CColor* textRamp = nullptr;
  bool textRampFound = false;
  CString colorName;
  for (int32_t i = 0; i < text.length(); ++i) {
    const CImageLayer* layer = nullptr;
    nextToken(f, i, layer, colorName);
    if (layer == nullptr)
      continue;
    const bool glyph = colorName.isEmpty();
    const CImageLayerData& ld = layer->data;
    const double factor = layerFactor(ld, scale);
    const CColor* c = color;
    if (c == nullptr) {
      if (!glyph && colorName != "Text") {
        if (!paletteFound) {
          palette = owner->findPalette();
          paletteFound = true;
        }
        c = palette != nullptr ? palette->findColor(colorName) : nullptr;
      } else {
        if (!textRampFound) {
          textRamp = owner->getColor(textColor);
          textRampFound = true;
        }
        c = textRamp;
      }
    }
    CStamp s{toPixel(pen), baseline, nullptr};
    double advance = 0.0;
    const CImageLayerData* drawn = &ld;
    if (glyph) {
      const double adv = ld.advance * factor;
      advance = i == text.length() - 1 ? std::round(adv) : std::floor(adv);
      drawn = &nearestLayer(f->glyph(text.charAt(i)), scale)->data;
    } else {
      const double h = (double(ld.fullHeight) + ld.height) * factor;
      s.y = toPixel(y + height * 0.5 - h * 0.5);
      advance = std::round((double(ld.fullWidth) + ld.width) * factor);
    }
    owner->requestImagePrepare(s.sprite, drawn, c, glyph, false, 1.0);
    if (s.sprite != nullptr)
      stamps.add(s);
    pen += advance;
  }
}

void CCaptionRun::draw(const CPaintContext& context, const CIntRect& clip) const {
  if (context.target == nullptr)
    return;
  for (const CStamp& s : stamps)
    CLinearBitmap::drawSprite(*context.target, *s.sprite, s.x - context.x, s.y - context.y, clip);
}

} // namespace orv
