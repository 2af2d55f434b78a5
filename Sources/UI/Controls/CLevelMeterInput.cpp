// The level meter's mouse handling: while thresholds are shown, events go
// to the "target-knob", marked as coming from a level meter, and after a
// drag the pointer is put back on the threshold line.

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/IViewWindowSink.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"

namespace orv {

CKnob* CLevelMeter::getTargetKnob() const {
  const CString& path = getAttrString("target-knob");
  if (thresholds.count() == 0 || path.isEmpty())
    return nullptr;
  return dynamic_cast<CKnob*>(findObject(path + ".knob-base"));
}

template <class Call>
CError* CLevelMeter::forward(CAttrMap* data, bool withMove, bool withPress, Call call) {
  CKnob* knob = getTargetKnob();
  if (knob == nullptr)
    return nullptr;
  if (data != nullptr && (withMove || withPress)) {
    data->entry(CString("is-from-level-meter")).setBool(true);
    if (withMove)
      data->entry(CString("is-level-meter-inverse")).setBool(isThresholdInverse);
    data->entry(CString("is-level-meter-vertical")).setBool(isVertical);
  }
  if (CError* err = call(knob))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CLevelMeter::onMouseEnter() {
  return forward(nullptr, false, false, [](CKnob* k) { return k->onMouseEnter(); });
}

CError* CLevelMeter::onMouseExit() {
  return forward(nullptr, false, false, [](CKnob* k) { return k->onMouseExit(); });
}

CError* CLevelMeter::onMouseMove(CAttrMap& data) {
  if (CError* err = forward(&data, true, false, [&](CKnob* k) { return k->onMouseMove(data); }))
    return err;
  movedSinceLeftPress = movedSinceRightPress = true;
  return nullptr;
}

CError* CLevelMeter::onMousePress(CAttrMap& data) {
  if (CError* err = forward(&data, false, true, [&](CKnob* k) { return k->onMousePress(data); }))
    return err;
  movedSinceLeftPress = false;
  return nullptr;
}

CError* CLevelMeter::onMousePressR(CAttrMap& data) {
  if (CError* err = forward(&data, false, true, [&](CKnob* k) { return k->onMousePressR(data); }))
    return err;
  movedSinceRightPress = false;
  return nullptr;
}

CError* CLevelMeter::onMouseRelease(CAttrMap& data) {
  CKnob* knob = getTargetKnob();
  if (CError* err = forward(&data, false, false, [&](CKnob* k) { return k->onMouseRelease(data); }))
    return err;
  if (knob != nullptr && movedSinceLeftPress)
    moveCursorToThreshold();
  return nullptr;
}

CError* CLevelMeter::onMouseReleaseR(CAttrMap& data) {
  CKnob* knob = getTargetKnob();
  if (CError* err = forward(&data, false, false, [&](CKnob* k) { return k->onMouseReleaseR(data); }))
    return err;
  if (knob != nullptr && movedSinceRightPress)
    moveCursorToThreshold();
  return nullptr;
}

CError* CLevelMeter::onMouseWheel(CAttrMap& data) {
  return forward(&data, false, false, [&](CKnob* k) { return k->onMouseWheel(data); });
}

CError* CLevelMeter::onMouseXbuttonRelease(CAttrMap& data) {
  return forward(&data, false, false, [&](CKnob* k) { return k->onMouseXbuttonRelease(data); });
}

void CLevelMeter::moveCursorToThreshold() {
  auto* entry = thresholds.find(currentThreshold);
  CRuler* ruler = rulerScale.get();
  if (entry == nullptr || ruler == nullptr)
    return;
  const double p = ruler->scale.valueToPosition(false, false, entry->value);
  double x = 0.0, y = 0.0;
  const IViewWindowSink* sink = getSink();
  if (sink == nullptr || !sink->getPointer(x, y))
    return;
  const CIntRect& r = getArea().getPixelRect();
  if (isVertical)
    y = p + r.y;
  else
    x = p + r.x;
  moveMouseCursor(x, y);
}

} // namespace orv
