#include "UI/Controls/CKnob.h"

#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/AttrReaders.h"
#include "UI/CColorSwatch.h"
#include "UI/CDragInfo.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CValueList.h"
#include "UI/CViewRect.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CMultiChangeDisplay.h"

namespace orv {

namespace {

constexpr double kGlowSeconds = 0.15;

} // namespace

CKnob::~CKnob() = default;

CGlobalSettings* CKnob::settings() { return globalSettings.get(); }

CObject* CKnob::create() { return new CKnob(); }

void CKnob::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CKnob, attrElement);
  ORV_BIND_EVENT_DATA(info, "adjust-value", CKnob, onAdjustValue);
  ORV_BIND_EVENT(info, "knob-label-values-change", CKnob, onKnobLabelValuesChange);
  ORV_BIND_EVENT(info, "readout-enter", CKnob, onReadoutEnter);
  ORV_BIND_EVENT(info, "readout-exit", CKnob, onReadoutExit);
  ORV_BIND_EVENT(info, "window-render", CKnob, onWindowRender);
}

// ---------------------------------------------------------------- set-up

CError* CKnob::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  colorSwatch.init(this, CString(), CString(), nullptr, CString("color-swatch"));
  colorSwatch.isRequired = true;
  globalSettings.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  globalSettings.isRequired = true;
  isReadoutEntered = lastMeterDirection = isLinkedDragActive = false;
  isLinkInversed = getAttrBool("is-link-inversed");
  isKnobLabels = getAttrBool("is-knob-labels");
  centerX = getAttrDouble("center-x");
  centerY = getAttrDouble("center-y");
  zoneStart = getAttrDouble("zone-start");
  zoneEnd = getAttrDouble("zone-end");
  innerRadius = getAttrDouble("inner-radius");
  outerRadius = getAttrDouble("outer-radius");
  colorIndex = getAttrInt("color-index");
  element = getAttrInt("element");
  labelMin.init(this, CString(), CString(), nullptr, CString("knob-path-label-min"));
  labelMax.init(this, CString(), CString(), nullptr, CString("knob-path-label-max"));
  labelValues.listenEvent(CString("values-changed"), CString("knob-label-values-change"));
  labelValues.init(this, CString(), CString(), nullptr, CString("knob-path-label-values"));
  if (CError* err = onKnobLabelValuesChange())
    return ORV_ERROR(err, getFullName());
  isUseKnobPointerColor = getAttrBool("is-use-knob-pointer-color");
  nameColorSlot(0, CString());
  nameColorSlot(1, CString("Indicator"));
  if (isUseKnobPointerColor) {
    pointerRampStamp = -1;
  } else {
    // Without a swatch the slot names no colour ("/"); the swatch is never touched.
    CString name("/");
    name.append(swatchColorName());
    nameColorSlot(2, name);
  }
  nameColorSlot(3, CString("/RulerLabelText"));
  nameColorSlot(4, CString("/KnobHoverGlow"));
  return nullptr;
}

CString CKnob::swatchColorName() {
  if (getAttrString("color-swatch").isEmpty())
    return CString();
  CColorSwatch* swatch = colorSwatch.get();
  return swatch != nullptr ? CString(swatch->nameAt(colorIndex)) : CString();
}

CError* CKnob::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(controller, CString(".ui-param-controller")))
    return ORV_ERROR(err, getFullName());
  multiChangeDisplay.init(this, CString(), CString(), nullptr, CString("multichange-display"));
  if (CError* err = resolveUIParam())
    return ORV_ERROR(err, getFullName());
  refreshValue();
  return nullptr;
}

void CKnob::uiParamRegistered(CUIParam* param) {
  if (param != nullptr && param->getShortName() == CString("ui-param"))
    uiParam = param;
}

void CKnob::uiParamUnregistered(CUIParam* param) noexcept {
  if (param != nullptr && param == uiParam)
    uiParam = nullptr;
}

void CKnob::uiParamActivated(CUIParam* param) {
  if (param != uiParam)
    return;
  logAndRelease(resolveUIParam());
  refreshValue();
}

void CKnob::refreshValue() {
  if (uiParam != nullptr)
    logAndRelease(uiParamValuesChanged(uiParam, 0, 0));
}

void CKnob::uiParamDeactivated(CUIParam* param) {
  if (param == uiParam)
    logAndRelease(resolveUIParam());
}

CError* CKnob::resolveUIParam() {
  if (uiParam != nullptr)
    uiParam->updateActive();
  const bool off = element < 0 || (uiParam != nullptr && !uiParam->isActive());
  if (CError* err = setDisabled(off))
    return ORV_ERROR(err, getFullName());
  // Before the information arrives both ends of the range read 0.
  computeZeroMarker();
  return nullptr;
}

CError* CKnob::uiParamValuesChanged(CUIParam* param, int32_t first, int32_t count) {
  if (element < 0 || param != uiParam || uiParam == nullptr)
    return nullptr;
  if (count > 0 && (element < first || element > first + count - 1))
    return nullptr;
  // A drag owns the picture until it ends; before the information arrives
  // there is no value to show.
  if ((dragMode != 0 && !inOwnEdit) || !uiParam->isActive())
    return nullptr;
  const double v = uiParam->getNormValue(element, -1)[0];
  if (std::fabs(v - normValue) > (std::fabs(normValue) + std::fabs(v)) * kEpsilon) {
    normValue = v;
    invalidate();
  }
  return nullptr;
}

CError* CKnob::attrElement(CAttrValue& value) {
  int32_t v = 0;
  if (!value.getInt(v))
    v = 0;
  if (v == element)
    return nullptr;
  element = v;
  if (CError* err = resolveUIParam())
    return ORV_ERROR(err, getFullName());
  if (CError* err = uiParamValuesChanged(uiParam, 0, 0))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- input

bool CKnob::isSingleGroupParam() {
  CParamBridge* bridge = uiParam != nullptr ? uiParam->getBridge() : nullptr;
  return bridge != nullptr && uiParam->updateActive() && bridge->isSingleGroup();
}

CError* CKnob::pressed(CAttrMap& data, bool right) {
  if (!isEnabled())
    return nullptr;
  const double x = readEventReal(data, "x", 0.0), y = readEventReal(data, "y", 0.0);
  const bool doubleClick = readEventBool(data, "is-double-click");
  const bool fromMeter = readEventBool(data, "is-from-level-meter");
  const bool meterVertical = readEventBool(data, "is-level-meter-vertical");
  ctrlAtPress = readEventBool(data, "is-ctrl");
  bool alt = readEventBool(data, "is-alt");
  if (isSingleGroupParam())
    alt = false;
  // Shown first: the display switches the controller's multi-change, which
  // a double-click's reset reads.
  if (CError* err = showMultiChangeDisplay(alt))
    return ORV_ERROR(err, getFullName());
  const double d2 = (x - centerPxX) * (x - centerPxX) + (y - centerPxY) * (y - centerPxY);
  bool started = true;
  if (fromMeter || innerRadiusPx * innerRadiusPx > d2)
    beginDrag(true, doubleClick, alt, nullptr, fromMeter, x, y, meterVertical);
  else if (d2 < outerRadiusPx * outerRadiusPx)
    beginDrag(false, doubleClick, alt, nullptr, false, x, y, meterVertical);
  else
    started = false;
  if (started)
    setLinkedDrag(right ? true : ctrlAtPress, doubleClick, alt, x, y);
  if (CError* err = rebuildMultiChangeDisplay())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::onMousePress(CAttrMap& data) { return pressed(data, false); }

CError* CKnob::onMousePressR(CAttrMap& data) { return pressed(data, true); }

void CKnob::beginDrag(bool forceLinear, bool isDoubleClick, bool isAlt, CKnob* masterKnob, bool isFromMeter,
                      double x, double y, bool isVertical) {
  if (masterKnob == nullptr && !isEnabled())
    return;
  if (element < 0 || controller == nullptr)
    return;
  if (isDoubleClick) {
    ownEdit([&] { controller->resetToDefault(element, 1); });
  } else {
    collectChannelValues(dragStartValues, !isAlt);
    const CGlobalSettings* s = settings();
    if (forceLinear || s == nullptr || !s->radialKnobMode) {
      dragMode = 1;
      dragStartViewX = getArea().getRect().x;
      dragStartViewY = getArea().getRect().y;
      controller->beginDrag(CUIParamController::kShift, element, 1,
                            masterKnob != nullptr ? masterKnob->controller : nullptr, isFromMeter, isVertical);
    } else {
      dragMode = 2;
      controller->beginDrag(CUIParamController::kRadial, element, 1, nullptr, isFromMeter, isVertical);
      valueFromAngle(x, y);
    }
  }
  isLinkedDragActive = false;
  lastMeterDirection = false;
  updateLinkedKnob();
}

double CKnob::angleToValue(double a, double start, double end) noexcept {
  if (start > a && a > end)
    return a > (start + end) * 0.5 ? 0.0 : 1.0;
  return (a <= end ? a + 1 - start : a - start) / (end + 1 - start);
}

void CKnob::valueFromAngle(double x, double y) {
  if (controller == nullptr)
    return;
  const double a = std::atan2(y - centerPxY, x - centerPxX) / 6.283185307179586 + 0.5;
  const double v = angleToValue(a, zoneStart, zoneEnd);
  ownEdit([&] { controller->setNormalizedValue(v); });
}

CError* CKnob::onMouseMove(CAttrMap& data) {
  if (!isEnabled())
    return nullptr;
  const double x = readEventReal(data, "x", 0.0), y = readEventReal(data, "y", 0.0);
  const bool fromMeter = readEventBool(data, "is-from-level-meter");
  const bool meterInverse = readEventBool(data, "is-level-meter-inverse");
  const bool meterVertical = readEventBool(data, "is-level-meter-vertical");
  const bool hovered = dragMode != 0 || fromMeter ||
                       (x - centerPxX) * (x - centerPxX) + (y - centerPxY) * (y - centerPxY) <
                           outerRadiusPx * outerRadiusPx;
  if (hovered != isHovered) {
    isHovered = hovered;
    invalidate();
    updateHoverGlow();
    if (CError* err = updateKnobLabels())
      return ORV_ERROR(err, getFullName());
  }
  if (dragMode == 0 || controller == nullptr)
    return nullptr;
  const int32_t button = readEventInt(data, "button", 0);
  const bool left = readEventBool(data, "is-button-l"), right = readEventBool(data, "is-button-r");
  const bool shift = readEventBool(data, "is-shift");
  const bool ctrl = button != 82 && readEventBool(data, "is-ctrl");
  const bool fine = (button == 76 && right) || shift || (button == 82 && left);
  const bool linked = button == 82 ? true : ctrl;
  const bool multi = controller->isMultiChange();
  const bool invertLinked = button == 82 && (isLinkInversed ? !ctrlAtPress : ctrlAtPress);
  const bool direction = fromMeter ? (meterVertical ? meterInverse : !meterInverse) : false;

  // The linked knobs follow Ctrl and the meter's direction at once.
  if (direction != lastMeterDirection) {
    if (isLinkedDragActive) {
      for (CTarget<CKnob*>* t : linkedKnobs)
        if (CKnob* k = t->get())
          k->endDrag();
      isLinkedDragActive = false;
    }
    setLinkedDrag(true, false, multi, x, y);
    lastMeterDirection = direction;
  }
  setLinkedDrag(linked, false, multi, x, y);
  if (multiChangeDisplay.get() != nullptr) {
    for (CTarget<CKnob*>* t : linkedKnobs)
      if (CKnob* k = t->get())
        if (CError* err = k->showMultiChangeDisplay(isLinkedDragActive))
          return ORV_ERROR(err, getFullName());
  }

  ownEdit([&] {
    if (dragMode == 2)
      valueFromAngle(x, y);
    else
      controller->dragTo(fine, direction, !isLinkedDragActive);
  });

  const bool moveLinked = isLinkedDragActive && !linkedKnobs.isEmpty();
  const double delta = multi || moveLinked ? getDragDelta() : 0.0;
  if (multi)
    ownEdit([&] { offsetAllChannels(delta); });
  if (moveLinked) {
    const double linkedDelta = invertLinked ? -delta : delta;
    for (CTarget<CKnob*>* t : linkedKnobs) {
      CKnob* k = t->get();
      if (k == nullptr)
        continue;
      controller->addLinkedParam(k->uiParam);
      k->ownEdit([&] { k->offsetAllChannels(linkedDelta); });
    }
  }
  if (CError* err = rebuildMultiChangeDisplay())
    return ORV_ERROR(err, getFullName());
  for (CTarget<CKnob*>* t : linkedKnobs)
    if (CKnob* k = t->get())
      if (CError* err = k->rebuildMultiChangeDisplay())
        return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::onMouseRelease(CAttrMap&) {
  if (!isEnabled())
    return nullptr;
  endDrag();
  CError* first = showMultiChangeDisplay(false);
  for (CTarget<CKnob*>* t : linkedKnobs) {
    CKnob* k = t->get();
    if (k == nullptr)
      continue;
    CError* err = k->showMultiChangeDisplay(false);
    if (first == nullptr)
      first = err;
    else
      logAndRelease(err);
  }
  if (first != nullptr)
    return ORV_ERROR(first, getFullName());
  return nullptr;
}

CError* CKnob::onMouseReleaseR(CAttrMap& data) {
  if (!isEnabled())
    return nullptr;
  if (CError* err = onMouseRelease(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CKnob::endDrag() {
  dragMode = 0;
  if (controller != nullptr) {
    CDragInfo& drag = controller->getDragInfo();
    drag.startX += getArea().getRect().x - dragStartViewX;
    drag.startY += getArea().getRect().y - dragStartViewY;
    controller->endDrag();
  }
  logAndRelease(uiParamValuesChanged(uiParam, 0, 0));
  if (isLinkedDragActive) {
    for (CTarget<CKnob*>* t : linkedKnobs)
      if (CKnob* k = t->get())
        k->endDrag();
    isLinkedDragActive = false;
    lastMeterDirection = false;
  }
}

CError* CKnob::onMouseWheel(CAttrMap& data) {
  if (!isEnabled() || element < 0 || controller == nullptr)
    return nullptr;
  const bool shift = readEventBool(data, "is-shift");
  const double delta = readEventReal(data, "delta", 0.0);
  ownEdit([&] { controller->wheelStep(element, 1, shift, delta); });
  updateLinkedKnob();
  if (readEventBool(data, "is-ctrl")) {
    for (CTarget<CKnob*>* t : linkedKnobs) {
      CKnob* k = t->get();
      if (k != nullptr && k->controller != nullptr && k->element >= 0)
        k->ownEdit([&] { k->controller->wheelStep(k->element, 1, shift, delta); });
    }
  }
  return nullptr;
}

CError* CKnob::onMouseEnter() {
  if (isEnabled()) {
    updateLinkedKnob();
    return nullptr;
  }
  if (isHovered) {
    isHovered = false;
    updateHoverGlow();
    if (CError* err = updateKnobLabels())
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CKnob::onMouseExit() {
  if (isHovered) {
    isHovered = false;
    updateHoverGlow();
  }
  if (CError* err = updateKnobLabels())
    return ORV_ERROR(err, getFullName());
  if (isEnabled())
    updateLinkedKnob();
  return nullptr;
}

CError* CKnob::onReadoutEnter() {
  isReadoutEntered = true;
  updateHoverGlow();
  if (CError* err = updateKnobLabels())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::onReadoutExit() {
  isReadoutEntered = false;
  updateHoverGlow();
  if (CError* err = updateKnobLabels())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::onWindowRender() {
  if (isGlowAnimating)
    updateHoverGlow();
  return nullptr;
}

// ---------------------------------------------------------------- glow and labels

void CKnob::updateHoverGlow() {
  const bool target = isHovered && !isReadoutEntered;
  const double a = target ? 1.0 : 0.0;
  const double now = getCurrentTime();
  if (target != glowTarget || glowStartTime < 0) {
    glowTarget = target;
    glowStartTime = now - kGlowSeconds * (1 - std::fabs(a - glowLevel));
  }
  const double b = std::clamp((now - glowStartTime) / kGlowSeconds, 0.0, 1.0);
  glowLevel = a * b + (1 - b) * (1 - a);
  invalidate();
  isGlowAnimating = std::fabs(b - 1) > (std::fabs(b) + 1) * kEpsilon;
  updateRenderListening();
}

void CKnob::updateRenderListening() {
  if (isGlowAnimating && !isListeningRender) {
    CView* root = getRootView();
    const CString& window = root != nullptr ? root->getAttrString("window") : emptyString;
    if (window.isEmpty())
      return;
    renderSender = resolveFullName(window);
    listenObject(renderSender, CString("render"), CString("window-render"));
    isListeningRender = true;
  } else if (!isGlowAnimating && isListeningRender) {
    unlistenObject(renderSender, CString("render"));
    isListeningRender = false;
  }
}

CError* CKnob::updateKnobLabels() {
  if ((isHovered || isReadoutEntered) && isEnabled()) {
    const CGlobalSettings* s = settings();
    if (!isKnobLabels || areLabelsShown || s == nullptr || !s->showKnobLabels)
      return nullptr;
    if (knobLabels == nullptr) {
      CAttrMap initial;
      initial.entry(CString("bridge")).setText(getAttrString("bridge"));
      initial.entry(CString("group-selector")).setText(getAttrString("group-selector"));
      initial.entry(CString("knob-label-count")).setInt(getAttrInt("knob-label-count"));
      CObject* made = nullptr;
      CError* err = createChild(made, getAttrString("knob-labels-tag"), CString("knob-labels"), true, &initial, nullptr);
      knobLabels = dynamic_cast<CKnobLabels*>(made);
      if (err == nullptr && made != nullptr && knobLabels == nullptr)
        err = ORV_ERROR(nullptr, getFullName(), "The knob labels template '%1' makes no knob labels.",
                        getAttrString("knob-labels-tag"));
      if (err != nullptr) {
        if (made != nullptr)
          made->destroy();
        knobLabels = nullptr;
        return ORV_ERROR(err, getFullName());
      }
      if (CError* layout = updateLayout())
        return ORV_ERROR(layout, getFullName());
    }
    const CViewRect& a = getArea().getRect();
    const CViewRect& r = knobLabels->getArea().getRect();
    knobLabels->getArea().setOuterBorderLeft(CViewRect::snap(a.x + a.width * 0.5 - r.width * 0.5) - a.x);
    knobLabels->getArea().setOuterBorderTop(CViewRect::snap(a.y + a.height * 0.5 - r.height * 0.5) - a.y);
    if (CError* err = knobLabels->setState(CString("show")))
      return ORV_ERROR(err, getFullName());
    areLabelsShown = true;
    return nullptr;
  }
  if (knobLabels != nullptr) {
    CKnobLabels* labels = knobLabels;
    knobLabels = nullptr;
    labels->releaseBridged();
  }
  areLabelsShown = false;
  return nullptr;
}

CError* CKnob::onKnobLabelValuesChange() {
  CValueList* list = labelValues.get();
  CView* min = labelMin.get();
  CView* max = labelMax.get();
  if (list == nullptr || min == nullptr || max == nullptr || list->titles.count() != 2)
    return nullptr;
  if (CError* err = min->setAttrString(CString("title"), *list->titles[0], true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = max->setAttrString(CString("title"), *list->titles[1], true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
