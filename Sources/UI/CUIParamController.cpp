#include "UI/CUIParamController.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/AttrReaders.h"
#include "UI/CControlSurfaceExtern.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

namespace orv {

CUIParamController::~CUIParamController() = default;

CObject* CUIParamController::create() { return new CUIParamController(); }

void CUIParamController::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "update-fps", CUIParamController, onUpdateFps);
  ORV_BIND_EVENT_DATA(info, "advance-scale", CUIParamController, onAdvanceScale);
  ORV_BIND_EVENT_DATA(info, "advance-shift", CUIParamController, onAdvanceShift);
  ORV_BIND_EVENT(info, "finish-scale", CUIParamController, onFinishScale);
  ORV_BIND_EVENT(info, "finish-shift", CUIParamController, onFinishShift);
  ORV_BIND_EVENT_DATA(info, "scale", CUIParamController, onScale);
  ORV_BIND_EVENT_DATA(info, "start-scale", CUIParamController, onStartScale);
  ORV_BIND_EVENT_DATA(info, "start-shift", CUIParamController, onStartShift);
  ORV_BIND_EVENT(info, "update-timer", CUIParamController, onUpdateTimer);
}

CError* CUIParamController::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  isAxisZero = getAttrBool("is-axis-zero");
  isParamMinMaxEnabled = getAttrBool("is-param-min-max-enabled");
  useFirstElementReset = getAttrBool("use-first-element-reset");
  isVertical = getAttrBool("is-vertical");
  const CAttrValue* s = getAttributes().findValue("sensitivity");
  sensitivity = s != nullptr ? getAttrDouble("sensitivity") : 1.0;
  forcedMasterTarget.init(this, CString(), CString(), nullptr, CString("forced-master-controller"));
  settingsTarget.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  settingsTarget.isRequired = true;
  clientTarget.init(this, CString(), CString(), nullptr, CString("interface-client"));
  if (CAudioInterfaceClient* client = clientTarget.get())
    undoGroup.attachClient(client);
  return nullptr;
}

CUIParam* CUIParamController::getUIParam() noexcept {
  resolveTargets();
  return uiParam;
}

void CUIParamController::resolveTargets() {
  if (controlSurface == nullptr && !getAttrString("control-surface").isEmpty()) {
    logAndRelease(findObjectByAttr(controlSurface, CString("control-surface"), false));
    if (controlSurface != nullptr)
      logAndRelease(setUpdateFps(controlSurface->getAttrInt("update-fps")));
  }
  if (uiParam == nullptr && !getAttrString("ui-param").isEmpty()) {
    logAndRelease(findObjectByAttr(uiParam, CString("ui-param"), false));
    if (uiParam != nullptr)
      valueIndex = uiParam->getValueCount() == 2 ? 1 : 0;
  }
  if (uiParamCount == nullptr && !getAttrString("ui-param-count").isEmpty())
    logAndRelease(findObjectByAttr(uiParamCount, CString("ui-param-count"), false));
}

void CUIParamController::resolveRange(int32_t& first, int32_t& count) {
  if (first != -1 && count != -1)
    return;
  first = 0;
  count = getElementCount();
}

int32_t CUIParamController::getElementCount() {
  if (uiParamCount != nullptr)
    return CAttrValue::roundToInt(uiParamCount->getPlainValue(0, -1)[0]);
  return uiParam != nullptr ? uiParam->getElementCount() : 0;
}

double CUIParamController::getElementValue(int32_t element) {
  return uiParam != nullptr ? uiParam->getNormValue(element, -1)[valueIndex] : 0.0;
}

double CUIParamController::getElementStoredValue(int32_t element) {
  return uiParam != nullptr ? uiParam->getPlainValue(element, -1)[valueIndex] : 0.0;
}

double CUIParamController::axisValue() {
  bool zero = isAxisZero;
  if (uiParam != nullptr && uiParam->getAttributes().findValue("is-axis-zero") != nullptr)
    zero = uiParam->getAttrBool("is-axis-zero");
  if (zero) {
    CParamBridge* bridge = uiParam != nullptr ? uiParam->getBridge() : nullptr;
    if (bridge == nullptr)
      return 0.5;
    return bridge->displayToNorm(uiParam->getValueCount() >= 2 ? 1 : 0, 0.0);
  }
  int32_t first = -1, n = -1;
  resolveRange(first, n);
  if (n <= 0)
    return 0.5;
  double lowest = 1.0, highest = 0.0;
  for (int32_t e = 0; e < n; ++e) {
    const double v = getElementValue(e);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  return (lowest + highest) / 2;
}

void CUIParamController::beginDrag(int32_t mode, int32_t first, int32_t count, CUIParamController* masterController,
                                   bool useVerticalArgument, bool vertical) {
  resolveTargets();
  if (uiParam == nullptr)
    return;
  dragMode = mode;
  resolveRange(first, count);
  firstElement = first;
  startValues.clear();
  for (int32_t i = 0; i < count; ++i)
    startValues.add(getElementValue(firstElement + i));
  scaleAxis = axisValue();
  master = masterController;
  if (master == nullptr)
    master = forcedMasterTarget.get();
  // A follower leaves the cursor to its master: returning it mid-drag would
  // throw the pointer back to the press point.
  isCursorManaged = mode != kRadial && master == nullptr;
  (void)dragInfo.beginDrag(getParentView(), master != nullptr ? &master->dragInfo : nullptr,
                           useVerticalArgument ? vertical : isVertical, isCursorManaged, isCursorManaged);
  editStarted = false;
  editLeftToMaster = false;
  dragging = true;
  const CGlobalSettings* settings = settingsTarget.get();
  const double precision = settings != nullptr ? settings->dragPrecision : CGlobalSettings::dragPrecisionOf(0.0);
  const double own = master != nullptr ? master->sensitivity : sensitivity;
  dragInfo.valueScale = precision * getScaleRecord().invPixelRatio * own;
}

bool CUIParamController::isDiscreteParam() {
  CParamBridge* bridge = uiParam != nullptr ? uiParam->getBridge() : nullptr;
  return bridge != nullptr && uiParam->updateActive() && bridge->isDiscrete(valueIndex);
}

void CUIParamController::dragTo(bool fine, bool invert, bool checkLimits) {
  if (!dragging || dragMode == kRadial)
    return;
  resolveTargets();
  if (uiParam == nullptr)
    return;
  dragInfo.update(fine, true);
  if (isCursorManaged)
    dragInfo.wrapCursor();
  const CDragInfo::CItem& item = dragInfo.getItem();
  double d = dragInfo.valueScale * (dragInfo.getAxis() == 1 ? item.y : item.x);
  if (!isVertical)
    d = -d;
  if (invert)
    d = -d;
  if (startValues.isEmpty())
    return;
  const double f = 1.0 - d;
  const int32_t percent = CAttrValue::roundToInt(100.0 * f);
  CParamBridge* bridge = uiParam->getBridge();
  const bool discrete = isDiscreteParam();
  bool scaled = false;
  for (int32_t i = 0; i < startValues.count(); ++i) {
    const int32_t e = firstElement + i;
    double v = 0.0;
    if (dragMode == kScale) {
      if (controlSurface != nullptr && !controlSurface->isElementScaled(uiParam, e))
        continue;
      v = (startValues[i] - scaleAxis) * f + scaleAxis;
      scaled = true;
    } else {
      v = startValues[i] - d;
    }
    if (checkLimits && (v < -0.0001 || v > 1.0001))
      dragInfo.resetAtLimit();
    if (updateTimer != nullptr) {
      pendingValues[e] = v;
      continue;
    }
    ensureEditStarted();
    if (discrete)
      v = bridge->valueToNorm(valueIndex, double(CAttrValue::roundToInt(bridge->normToValue(valueIndex, v))));
    if (isParamMinMaxEnabled) {
      const int32_t k = uiParam->getValueCount() <= 1 ? 0 : (isVertical ? 1 : 0);
      double lo = uiParam->getMinValue(k), hi = uiParam->getMaxValue(k);
      if (bridge != nullptr) {
        lo = bridge->valueToNorm(k, lo);
        hi = bridge->valueToNorm(k, hi);
      }
      v = std::min(hi, std::max(lo, v));
    }
    setElementValue(e, v);
  }
  if (scaled && scaleReadout != nullptr) {
    CString text = CString::fromInt(percent);
    text.append("%");
    logAndRelease(scaleReadout->setAttrString(CString("title"), text, true));
  }
}

void CUIParamController::setElementValue(int32_t element, double value) {
  CElementRecord record = uiParam->getNormValue(element, -1);
  const double old = record[valueIndex];
  record[valueIndex] = value;
  uiParam->setNormValue(element, -1, record);
  if (activeGroups.isEmpty())
    return;
  const double delta = value - old;
  for (int32_t g : activeGroups) {
    if (g == uiParam->getGroup())
      continue;
    CElementRecord other = uiParam->getNormValue(element, g);
    other[valueIndex] += delta;
    uiParam->setNormValue(element, g, other);
  }
}

void CUIParamController::ensureEditStarted() {
  if (editStarted || editLeftToMaster)
    return;
  collectActiveGroups();
  if (activeGroups.isEmpty() && master != nullptr) {
    CUIParam* masterParam = master->getUIParam();
    if (masterParam != nullptr && masterParam->getBridge() == uiParam->getBridge()) {
      editLeftToMaster = true;
      return;
    }
  }
  undoGroup.addParam(uiParam);
  uiParam->beginEdit(0, -1, &activeGroups, true);
  editStarted = true;
}

void CUIParamController::collectActiveGroups() {
  activeGroups.clear();
  if (!multiChangeEnabled)
    return;
  const CString& path = getAttrString("active-audio-groups");
  auto* list = path.isEmpty() ? nullptr : dynamic_cast<CValueList*>(findObject(path));
  if (list == nullptr || list->values.isEmpty())
    return;
  for (const CString* entry : list->values) {
    CStringArray parts;
    entry->split(parts, ';', false, true);
    if (parts.count() == 2)
      activeGroups.add(parts[1]->toInt(0) - 1);
  }
}

void CUIParamController::setNormalizedValue(double value) {
  resolveTargets();
  if (uiParam == nullptr || !dragging || dragMode != kRadial)
    return;
  for (int32_t i = 0; i < startValues.count(); ++i) {
    const int32_t e = firstElement + i;
    if (updateTimer != nullptr) {
      pendingValues[e] = value;
      continue;
    }
    ensureEditStarted();
    setElementValue(e, value);
  }
}

void CUIParamController::wheelStep(int32_t first, int32_t count, bool fine, double delta) {
  if (editStarted)
    return;
  resolveTargets();
  if (uiParam == nullptr)
    return;
  double s = 0.0;
  if (isDiscreteParam()) {
    CParamBridge* bridge = uiParam->getBridge();
    const double step = delta > 0.01 ? 1.0 : -1.0;
    s = bridge->valueToNorm(valueIndex, step) - bridge->valueToNorm(valueIndex, 0.0);
  } else {
    const CGlobalSettings* settings = settingsTarget.get();
    const double wheel = settings != nullptr ? settings->wheelPrecision : CGlobalSettings::wheelPrecisionOf(0.0);
    const double shift = settings != nullptr ? settings->shiftPrecision : CGlobalSettings::shiftPrecisionOf(0.0);
    s = delta * wheel * (fine ? shift : 1.0);
  }
  collectActiveGroups();
  uiParam->beginEdit(1, count == 1 ? first : -1, &activeGroups, false);
  for (int32_t e = first; e < first + count; ++e)
    setElementValue(e, std::clamp(getElementValue(e) + s, 0.0, 1.0));
  uiParam->endEdit(false);
  for (int32_t i = 0; i < startValues.count(); ++i) {
    const int32_t e = firstElement + i;
    if (e >= first && e < first + count)
      startValues[i] += s;
  }
}

void CUIParamController::resetToDefault(int32_t first, int32_t count) {
  resolveTargets();
  if (uiParam == nullptr)
    return;
  resolveRange(first, count);
  if (count <= 0)
    return;
  // The groups of now, not those of an earlier multi-change drag.
  collectActiveGroups();
  for (int32_t e = first; e < first + count; ++e) {
    if (activeGroups.isEmpty()) {
      uiParam->resetToDefault(e, true, useFirstElementReset, uiParam->getGroup(), -1);
      continue;
    }
    for (int32_t g : activeGroups)
      uiParam->resetToDefault(e, true, useFirstElementReset, g, -1);
  }
}

void CUIParamController::scaleAroundAxis(int32_t first, int32_t count, double factor) {
  resolveTargets();
  if (uiParam == nullptr)
    return;
  const double a = axisValue();
  resolveRange(first, count);
  collectActiveGroups();
  uiParam->beginEdit(0, -1, &activeGroups, false);
  for (int32_t e = first; e < first + count; ++e)
    setElementValue(e, (getElementValue(e) - a) * factor + a);
  uiParam->endEdit(false);
}

void CUIParamController::addLinkedParam(CUIParam* param) {
  if (editStarted)
    undoGroup.addParam(param);
}

void CUIParamController::endDrag() {
  if (updateTimer != nullptr)
    logAndRelease(runEvent(CString("update-timer")));
  if (editStarted) {
    uiParam->endEdit(true);
    undoGroup.submit(CString());
    editStarted = false;
  }
  if (dragging)
    dragInfo.endDrag();
  startValues.clear();
  dragging = false;
  master = nullptr;
  editLeftToMaster = false;
}

void CUIParamController::flushPendingValues() {
  if (uiParam == nullptr) {
    pendingValues.clear();
    return;
  }
  for (auto* n = pendingValues.first(); n != nullptr; n = pendingValues.next(n)) {
    ensureEditStarted();
    setElementValue(n->key, n->value);
  }
  pendingValues.clear();
}

CError* CUIParamController::setUpdateFps(int32_t fps) {
  if (fps <= 0) {
    if (updateTimer != nullptr) {
      unlistenObject(updateTimer->getFullName(), CString("tick"));
      CObject* timer = updateTimer;
      updateTimer = nullptr;
      timer->destroy();
    }
    return nullptr;
  }
  if (updateTimer != nullptr) {
    if (CError* err = updateTimer->setAttrInt(CString("fps"), fps, true))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  CAttrMap initial;
  initial.entry(CString("fps")).setInt(fps);
  CObject* made = nullptr;
  if (CError* err = createChild(made, getAttrString("timer-tag"), CString("update-timer"), false, &initial, nullptr)) {
    if (made != nullptr)
      made->destroy();
    return ORV_ERROR(err, getFullName());
  }
  updateTimer = made;
  // The rate holds from now on, not from the next pass over pending handlers.
  if (CError* err = made->runPendingAttrHandlers())
    return ORV_ERROR(err, getFullName());
  listenObject(updateTimer->getFullName(), CString("tick"), CString("update-timer"));
  return nullptr;
}

CError* CUIParamController::setReadoutHidden(bool hidden) {
  CObject* parent = scaleReadout != nullptr ? scaleReadout->getParent() : nullptr;
  if (parent == nullptr)
    return nullptr;
  if (CError* err = parent->setAttrInt(CString("is-hidden"), hidden ? 1 : 0, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- handlers

CError* CUIParamController::onUpdateFps(CAttrValue& value) {
  if (controlSurface != nullptr)
    return nullptr;
  double fps = 0.0;
  if (!value.getReal(fps) || !std::isfinite(fps))
    fps = 0.0;
  if (CError* err = setUpdateFps(int32_t(std::clamp(fps, -1.0, 1000.0))))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CUIParamController::onAdvanceScale(CAttrMap& data) {
  dragTo(readEventBool(data, "is-shift"), false, false);
  return nullptr;
}

CError* CUIParamController::onAdvanceShift(CAttrMap& data) { return onAdvanceScale(data); }

CError* CUIParamController::onFinishScale() {
  endDrag();
  if (CError* err = setReadoutHidden(true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CUIParamController::onFinishShift() {
  endDrag();
  return nullptr;
}

CError* CUIParamController::onScale(CAttrMap& data) {
  scaleAroundAxis(readEventInt(data, "element", -1), readEventInt(data, "element-count", -1),
                  readEventReal(data, "scale", 0.0));
  return nullptr;
}

CError* CUIParamController::onStartScale(CAttrMap& data) {
  const int32_t element = readEventInt(data, "element", -1);
  const int32_t count = readEventInt(data, "element-count", -1);
  if (scaleReadout == nullptr && !getAttrString("scale-readout").isEmpty())
    logAndRelease(findObjectByAttr(scaleReadout, CString("scale-readout"), false));
  if (scaleReadout != nullptr) {
    if (CError* err = scaleReadout->setAttrString(CString("title"), CString("100%"), true))
      return ORV_ERROR(err, getFullName());
    if (CError* err = setReadoutHidden(false))
      return ORV_ERROR(err, getFullName());
  }
  beginDrag(kScale, element, count, nullptr, false, false);
  return nullptr;
}

CError* CUIParamController::onStartShift(CAttrMap& data) {
  beginDrag(kShift, readEventInt(data, "element", -1), readEventInt(data, "element-count", -1), nullptr, false, false);
  return nullptr;
}

CError* CUIParamController::onUpdateTimer() {
  flushPendingValues();
  return nullptr;
}

} // namespace orv
