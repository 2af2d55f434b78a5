#include "UI/Controls/CSimpleSlider.h"

#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CColorTable.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CViewColorSlot.h"
#include "UI/Controls/CControlCreator.h"
#include "UI/Controls/CMultiChangeDisplay.h"

namespace orv {

namespace {

constexpr double kEpsilon = 2.2204461e-16;

} // namespace

CObject* CSimpleSlider::create() {
  return CControlCreator<CSimpleSlider>::create();
}

void CSimpleSlider::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "ui-style-shadow-hidden", CSimpleSlider, attrUiStyleShadowHidden);
}

CError* CSimpleSlider::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  globalSettings.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  globalSettings.isRequired = true;
  isHover = shadowHidden = false;
  isVertical = getAttrBool("is-vertical");
  value = 0.0;
  for (int32_t& layer : pitLayers)
    layer = addPaintLayer();
  return nullptr;
}

CError* CSimpleSlider::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(controller, CString(".ui-param-controller")))
    return ORV_ERROR(err, getFullName());
  multiChangeDisplay.init(this, CString(), CString(), nullptr, CString("multichange-display"));
  return nullptr;
}

CError* CSimpleSlider::attrUiStyleShadowHidden(CAttrValue& v) {
  shadowHidden = readAttrBool(v);
  invalidate();
  return nullptr;
}

// ---------------------------------------------------------------- layout

CError* CSimpleSlider::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  int32_t w = 0, h = 0;
  (void)getImageSetFrame(kKnob, true, w, h, true);
  knobWidth = w;
  knobHeight = h;
  travel = isVertical ? full.height - knobHeight : full.width - knobWidth;
  const CViewPaintLayer* area = getPaintLayer(0);
  if (area != nullptr && w + h > 0) {
    trackOriginX = area->rect.x;
    trackOriginY = area->rect.y;
  }
  knobX = trackOriginX;
  knobY = trackOriginY;
  if (isVertical)
    knobX += int32_t(std::round(full.width / 2));
  else
    knobY += int32_t(std::round(full.height / 2));
  // The pit: start cap, middle, end cap along the axis, each across the view.
  int32_t aw = 0, ah = 0, bw = 0, bh = 0;
  (void)getImageSetFrame(kPitStart, true, aw, ah, true);
  (void)getImageSetFrame(kPitEnd, true, bw, bh, true);
  const double a = isVertical ? ah : aw, b = isVertical ? bh : bw;
  const double length = isVertical ? full.height : full.width;
  const double across = isVertical ? full.width : full.height;
  const double starts[3] = {0.0, a, length - b};
  const double lengths[3] = {a, length - a - b, b};
  for (int i = 0; i < 3; ++i) {
    if (isVertical)
      setPaintLayerRect(pitLayers[i], 0.0, starts[i], across, lengths[i]);
    else
      setPaintLayerRect(pitLayers[i], starts[i], 0.0, lengths[i], across);
    pitX[i] = knobX;
    pitY[i] = knobY;
  }
  int32_t* along = isVertical ? pitY : pitX;
  along[0] += int32_t(std::round(a / 2));
  along[2] += int32_t(std::round(length - b / 2));
  placeKnob();
  return nullptr;
}

CError* CSimpleSlider::updateContentSize() {
  int32_t w = 0, h = 0;
  (void)getImageSetFrame(kKnob, true, w, h, true);
  const double s = getDisplayScale() > 0.0 ? getDisplayScale() : 1.0;
  if (CError* err = setAttrDouble(CString("compact-width"), w / s, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("compact-height"), h / s, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CSimpleSlider::placeKnob() noexcept {
  if (isVertical)
    knobY = trackOriginY + int32_t(std::round(knobHeight / 2 + value * travel));
  else
    knobX = trackOriginX + int32_t(std::round(knobWidth / 2 + value * travel));
}

bool CSimpleSlider::isOverKnob(double x, double y) const noexcept {
  const CViewPaintLayer* area = getPaintLayer(0);
  if (area == nullptr)
    return false;
  const double kx = knobX - area->rect.x, ky = knobY - area->rect.y;
  return kx - 0.4 * knobWidth <= x && x <= kx + 0.4 * knobWidth && ky - 0.4 * knobHeight <= y &&
         y <= ky + 0.4 * knobHeight;
}

bool CSimpleSlider::isDragging() const noexcept {
  return controller != nullptr && controller->isDragging();
}

// ---------------------------------------------------------------- drawing

void CSimpleSlider::prepareIn(const char* colorName, const CString& state, int32_t first, int32_t last) {
  getColorSlot()->getTable().setMainName(CString(colorName));
  setColorState(state);
  for (int32_t i = first; i <= last; ++i)
    (void)prepareImageFrame(images[i], i, true, true);
}

bool CSimpleSlider::prepareDraw() {
  placeKnob();
  prepareIn("CSSliderBarPit", CString(), kPitStart, kPitEnd);
  if (!shadowHidden)
    prepareIn("Shadow", CString(), kShadow, kShadow);
  prepareIn("CSSliderBar", isHover ? CString("Hover") : CString(), kKnob, kKnobDragged);
  return true;
}

void CSimpleSlider::drawCentred(const CPaintContext& context, const CPreparedImage& image, int32_t x, int32_t y,
                                int32_t layer, bool tileX, bool tileY) const {
  const int32_t left = x - image.width / 2, top = y - image.height / 2;
  if (layer >= 0) {
    drawImageFrame(context, image, left, top, layer, tileX, tileY);
    return;
  }
  if (context.target == nullptr)
    return;
  for (const CSpriteBlit* sprite : image.sprites)
    CLinearBitmap::drawSprite(*context.target, *sprite, left - context.x, top - context.y, context.clip);
}

void CSimpleSlider::paint(const CPaintContext& context) {
  drawCentred(context, images[kPitStart], pitX[0], pitY[0], pitLayers[0], false, false);
  drawCentred(context, images[kPitMiddle], pitX[1], pitY[1], pitLayers[1], !isVertical, isVertical);
  drawCentred(context, images[kPitEnd], pitX[2], pitY[2], pitLayers[2], false, false);
  // Shadow and knob are clipped only to the sector.
  const bool dragging = isDragging();
  if (!shadowHidden && !dragging)
    drawCentred(context, images[kShadow], knobX, knobY, -1, false, false);
  drawCentred(context, images[dragging ? kKnobDragged : kKnob], knobX, knobY, -1, false, false);
}

// ---------------------------------------------------------------- input

CError* CSimpleSlider::onMouseMove(CAttrMap& data) {
  const bool over = isOverKnob(readEventReal(data, "x", 0.0), readEventReal(data, "y", 0.0));
  if (over != isHover) {
    isHover = over;
    invalidate();
  }
  if (controller != nullptr)
    controller->dragTo(readEventBool(data, "is-shift"), false, true);
  if (CMultiChangeDisplay* display = multiChangeDisplay.get())
    if (CError* err = display->rebuild())
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CSimpleSlider::onMousePress(CAttrMap& data) {
  const double x = readEventReal(data, "x", 0.0), y = readEventReal(data, "y", 0.0);
  if (controller == nullptr || !isOverKnob(x, y))
    return nullptr;
  if (readEventBool(data, "is-double-click")) {
    controller->resetToDefault(0, 1);
    return nullptr;
  }
  const CViewPaintLayer* area = getPaintLayer(0);
  grabOffsetX = x - (knobX - area->rect.x);
  grabOffsetY = y - (knobY - area->rect.y);
  controller->beginDrag(CUIParamController::kShift, 0, 1, nullptr, false, false);
  // Without the settings a drag moves at precision 1.
  const CGlobalSettings* settings = globalSettings.get();
  const double precision = settings != nullptr ? settings->dragPrecision : 1.0;
  controller->getDragInfo().valueScale = 2.0 * precision * getScaleRecord().invPixelRatio;
  if (CMultiChangeDisplay* display = multiChangeDisplay.get()) {
    CUIParam* param = controller->getUIParam();
    const CParamBridge* bridge = param != nullptr ? param->getBridge() : nullptr;
    const bool singleGroup = bridge != nullptr && bridge->isSingleGroup();
    if (CError* err = display->setShown(readEventBool(data, "is-alt") && !singleGroup))
      return ORV_ERROR(err, getFullName());
    if (CError* err = display->rebuild())
      return ORV_ERROR(err, getFullName());
  }
  invalidate();
  return nullptr;
}

CError* CSimpleSlider::onMouseRelease(CAttrMap&) {
  if (!isDragging())
    return nullptr;
  controller->endDrag();
  if (CMultiChangeDisplay* display = multiChangeDisplay.get())
    if (CError* err = display->setShown(false))
      return ORV_ERROR(err, getFullName());
  // The cursor ends on the knob where it was grabbed.
  placeKnob();
  const CViewPaintLayer* area = getPaintLayer(0);
  const double x = knobX - area->rect.x + grabOffsetX, y = knobY - area->rect.y + grabOffsetY;
  moveMouseCursor(area->rect.x + x, area->rect.y + y);
  isHover = isOverKnob(x, y);
  invalidate();
  return nullptr;
}

CError* CSimpleSlider::onMouseWheel(CAttrMap& data) {
  if (controller != nullptr)
    controller->wheelStep(0, 1, readEventBool(data, "is-shift"), readEventReal(data, "delta", 0.0));
  return nullptr;
}

CError* CSimpleSlider::onMouseExit() {
  if (isHover) {
    isHover = false;
    invalidate();
  }
  return nullptr;
}

// ---------------------------------------------------------------- parameter

CError* CSimpleSlider::uiParamValuesChanged(CUIParam* param, int32_t, int32_t) {
  if (param == nullptr)
    return nullptr;
  const double v = param->getNormValue(0, -1)[0];
  if (std::fabs(v - value) > (std::fabs(value) + std::fabs(v)) * kEpsilon) {
    value = v;
    placeKnob();
    invalidate();
  }
  return nullptr;
}

void CSimpleSlider::uiParamActivated(CUIParam*) {
  logAndRelease(setDisabled(getAttrBool("is-disabled")));
}

void CSimpleSlider::uiParamDeactivated(CUIParam*) {
  logAndRelease(setDisabled(true));
}

} // namespace orv
