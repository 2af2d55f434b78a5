// The knob's drawing: geometry, zero marker, style and ranges at each area
// update; the draw items of its style at each prepareDraw; the pointer ramp.

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Other/CImage.h"
#include "Other/CImageSet.h"
#include "Other/CLinearBitmap.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicPalette.h"
#include "UI/CUIParam.h"
#include "UI/Controls/CKnob.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {

namespace {

uint8_t channel(double c) noexcept { return uint8_t(CAttrValue::roundToInt(std::clamp(c, 0.0, 1.0) * 255.0)); }

} // namespace

void CKnob::buildColorTable(CColor& ramp, double r, double g, double b) {
  uint8_t* table = ramp.rebuildTable(1.0);
  for (int32_t i = 0; i < CColor::kEntries; ++i) {
    const double f = i * 0.00392156862745098;
    double h = 0.0, s = 0.0, v = 0.0;
    CColor::rgbToHsv(r * f, g * f, b * f, h, s, v);
    const double k = std::clamp((i - 193) * 0.0204081632653, 0.0, 1.0);
    const double s2 = ((1 - k) * 0.65 + 1) * s;
    const double v2 = (k * 0.35 + 1) * v;
    const double h6 = h * 6;
    const double sector = std::floor(h6);
    const double fraction = h6 - sector;
    const double p = (1 - s2) * v2, q = (1 - fraction * s2) * v2, t = (1 - (1 - fraction) * s2) * v2;
    double rgb[3] = {v2, t, p};
    switch (int32_t(sector) % 6) {
    case 1: rgb[0] = q, rgb[1] = v2, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v2, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v2; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v2; break;
    case 5: rgb[0] = v2, rgb[1] = p, rgb[2] = q; break;
    default: break;
    }
    uint8_t* e = table + 4 * i;
    e[0] = channel(rgb[0]);
    e[1] = channel(rgb[1]);
    e[2] = channel(rgb[2]);
    e[3] = 255;
  }
}

void CKnob::nameColorSlot(int32_t slot, const CString& name) { setColorSlotName(slot, name); }

CKnob::CRange CKnob::findImageRange(const CString& name) const {
  CRange range;
  const CImageSetObject* set = getImageSetObject();
  if (set == nullptr)
    return range;
  const CString& key = name.isEmpty() ? getAttrString("image-set-range") : name;
  if (key.isEmpty() || !set->getImageSet().names.lookup(key, range.first, range.last))
    return CRange();
  return range;
}

int32_t CKnob::frameOf(const CRange& range, double t) const noexcept {
  if (range.isEmpty())
    return -1;
  const double clamped = std::clamp(t, 0.0, 1.0);
  return CAttrValue::roundToInt(range.first + (range.last - range.first) * (clamped == clamped ? clamped : 0.0));
}

void CKnob::computeZeroMarker() {
  zeroMarkerX = zeroMarkerY = 0;
  if (uiParam == nullptr || !uiParam->isActive())
    return;
  const double p0 = uiParam->normToDisplay(0, 0.0);
  const double p1 = uiParam->normToDisplay(0, 1.0);
  const double span = p1 - p0;
  if (!std::isfinite(span) || span == 0.0)
    return;
  const double z = -p0 / span;
  if (!std::isfinite(z) || z < 0.05 || z > 0.95 || (z > 0.45 && z < 0.55))
    return;
  const double theta = (z * -270 + 225) * 3.141592653589793 / 180;
  zeroMarkerX = imagePosX + CAttrValue::roundToInt(std::cos(theta) * outerRadiusPx);
  zeroMarkerY = imagePosY - CAttrValue::roundToInt(std::sin(theta) * outerRadiusPx);
}

CError* CKnob::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  (void)getAlignedImageCoords(0, true, 0, 0, 1, imagePosX, imagePosY);
  centerPxX = centerX * full.width;
  centerPxY = centerY * full.height;
  innerRadiusPx = innerRadius * full.width;
  outerRadiusPx = full.width * outerRadius;
  computeZeroMarker();
  const CImageSetObject* set = getImageSetObject();
  int32_t first = 0, last = 0;
  const bool teeth = set != nullptr && set->getImageSet().names.lookup(CString("KnobTeeth"), first, last);
  const bool bg = set != nullptr && set->getImageSet().names.lookup(CString("BG"), first, last);
  style = teeth ? 4 : bg ? 2 : 1;
  if (style == 4) {
    rangePointer = findImageRange(CString("KnobPointer"));
    rangeLight = findImageRange(CString("KnobLight"));
    rangeTeeth = findImageRange(CString("KnobTeeth"));
    rangeStatic = findImageRange(CString("KnobStatic"));
    rangeStaticColor = findImageRange(CString("KnobStaticColor"));
  } else if (style == 2) {
    rangeBase = findImageRange(CString("Base"));
    rangeIndicator = findImageRange(CString("Indicator"));
    rangeLed = findImageRange(CString("LED"));
    rangeColor = findImageRange(CString("Color"));
    rangeColorHover = findImageRange(CString("ColorHover"));
    rangeHairline = findImageRange(CString("Hairline"));
    rangeHairlineZero = findImageRange(CString("HairlineZero"));
  } else {
    rangeBase = findImageRange(CString());
  }
  return nullptr;
}

void CKnob::preparePointerColor() {
  if (!isUseKnobPointerColor)
    return;
  CDynamicPalette* palette = findPalette();
  if (palette == nullptr)
    return;
  const CColor* color = palette->findColor(swatchColorName());
  if (color == nullptr || color->changeCounter() == pointerRampStamp)
    return;
  const uint8_t* full = color->hasTable() ? color->entry(255) : nullptr;
  const double r = full != nullptr ? full[0] / 255.0 : 1.0;
  const double g = full != nullptr ? full[1] / 255.0 : 1.0;
  const double b = full != nullptr ? full[2] / 255.0 : 1.0;
  buildColorTable(pointerRamp, r, g, b);
  pointerRampStamp = color->changeCounter();
  setRawColorSlot(2, &pointerRamp);
}

void CKnob::addItem(int32_t index, bool direct, int32_t layerIndex, double itemOpacity, int32_t x, int32_t y) {
  const CImageSetObject* set = getImageSetObject();
  if (set == nullptr || index < 0)
    return;
  const int32_t at = direct ? index : index + getRangeOffset();
  const CImage* image = set->getImageSet().image(at);
  const CImageLayer* layer = image != nullptr ? image->layer(layerIndex) : nullptr;
  if (layer == nullptr)
    return;
  CDrawItem item;
  item.x = x;
  item.y = y;
  item.image = at;
  item.layer = layerIndex;
  item.opacity = itemOpacity;
  requestImagePrepare(item.sprite, &layer->data, getColor(layer->slot), false, false, itemOpacity);
  if (item.sprite != nullptr)
    drawItems.add(item);
}

bool CKnob::prepareDraw() {
  preparePointerColor();
  drawItems.clear();
  const double v = normValue;
  const CImageSetObject* set = getImageSetObject();
  const int32_t x = imagePosX, y = imagePosY;
  if (style == 1) {
    if (set != nullptr && set->getImageSet().imageCount() >= 201)
      addItem(200, true, 0, 1.0, x, y);
    const int32_t k = frameOf(rangeBase, v);
    if (k >= 0) {
      addItem(k, true, 0, 1.0, x, y);
      addItem(k, true, 1, 1.0, x, y);
    }
    addItem(0, false, 2, 1.0, x, y);
  } else if (style == 2) {
    addItem(rangeHairline.start(), true, 0, 1.0, x, y);
    if (zeroMarkerX != 0 || zeroMarkerY != 0)
      addItem(rangeHairlineZero.start(), true, 0, 1.0, zeroMarkerX, zeroMarkerY);
    addItem(0, false, 0, 1.0, x, y);
    if (std::fabs(glowLevel) * kEpsilon < std::fabs(glowLevel)) {
      const CColor* glow = getColor(4);
      addItem(rangeColorHover.start(), true, 0, glowLevel * (glow != nullptr ? glow->opacity : 1.0), x, y);
    }
    const int32_t t = CAttrValue::roundToInt(v * 270);
    const int32_t phase = (t + 45) % 10; // keeps the sign of t + 45
    addItem(frameOf(rangeBase, phase / 9.0), true, 0, 1.0, x, y);
    const double w = t / 270.0;
    addItem(frameOf(rangeLed, w), true, 0, 1.0, x, y);
    addItem(rangeColor.start(), true, 0, 1.0, x, y);
    addItem(frameOf(rangeIndicator, w), true, 0, 1.0, x, y);
  } else if (style == 4) {
    // The value and the teeth phase stay within their ranges before the
    // first report (v = -1) too.
    const double clamped = std::clamp(v, 0.0, 1.0);
    if (rangeStatic.first >= 0 && !rangeStatic.isEmpty())
      addItem(rangeStatic.first, true, 0, 1.0, x, y);
    if (!rangeTeeth.isEmpty() && !rangePointer.isEmpty()) {
      const int32_t n = CAttrValue::roundToInt((rangePointer.last - rangePointer.first) * clamped);
      const int32_t count = rangeTeeth.last - rangeTeeth.first + 1;
      int32_t m = n % count;
      if (m < 0)
        m += count;
      addItem(rangeTeeth.first + m, true, 0, 1.0, x, y);
    }
    addItem(frameOf(rangePointer, clamped), true, 0, 1.0, x, y);
    if (rangeStaticColor.first >= 0 && !rangeStaticColor.isEmpty())
      addItem(rangeStaticColor.first, true, 0, 1.0, x, y);
    addItem(frameOf(rangeLight, clamped), true, 0, 1.0, x, y);
  }
  return true;
}

void CKnob::paint(const CPaintContext& context) {
  CIntRect clip;
  if (context.target == nullptr || !clipRectToSector(1, context, clip))
    return;
  for (const CDrawItem& item : drawItems)
    CLinearBitmap::drawSprite(*context.target, *item.sprite, item.x - context.x, item.y - context.y, clip);
}

} // namespace orv
