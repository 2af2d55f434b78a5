#include "UI/CGlobalSettings.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"

namespace orv {

double CGlobalSettings::dragPrecisionOf(double v) noexcept {
  return std::exp(-v * std::log(50.0) - std::log(20.0));
}
double CGlobalSettings::wheelPrecisionOf(double v) noexcept {
  return std::exp(-v * std::log(40.0) - std::log(5.0));
}
double CGlobalSettings::shiftPrecisionOf(double v) noexcept {
  return 1.0 / std::exp(v * std::log(20.0 / 3.0) + std::log(1.5));
}

CError* CGlobalSettings::setPrecision(double& field, double (*rule)(double), CAttrValue& value,
                                      const char* name) {
  double v = 0.0;
  if (CError* err = readAttrFinite(value, v, name, getFullName()))
    return err;
  field = rule(v);
  return nullptr;
}

CError* CGlobalSettings::onAttrDragPrecision(CAttrValue& value) {
  return setPrecision(dragPrecision, dragPrecisionOf, value, "drag-precision");
}
CError* CGlobalSettings::onAttrMouseWheelPrecision(CAttrValue& value) {
  return setPrecision(wheelPrecision, wheelPrecisionOf, value, "mouse-wheel-precision");
}
CError* CGlobalSettings::onAttrShiftKeyPrecision(CAttrValue& value) {
  return setPrecision(shiftPrecision, shiftPrecisionOf, value, "shift-key-precision");
}
CError* CGlobalSettings::onAttrRadialKnobMode(CAttrValue& value) {
  radialKnobMode = readAttrBool(value);
  return nullptr;
}
CError* CGlobalSettings::onAttrShowKnobLabels(CAttrValue& value) {
  showKnobLabels = readAttrBool(value);
  return nullptr;
}
CError* CGlobalSettings::onAttrTabletMode(CAttrValue& value) {
  tabletMode = readAttrBool(value);
  return nullptr;
}
CError* CGlobalSettings::onAttrIsMouseWheelOnLists(CAttrValue& value) {
  isMouseWheelOnLists = readAttrBool(value);
  return nullptr;
}
CError* CGlobalSettings::onAttrShowVirtualKeyboard(CAttrValue& value) {
  showVirtualKeyboard = readAttrBool(value);
  return nullptr;
}

CObject* CGlobalSettings::create() {
  return new CGlobalSettings();
}

void CGlobalSettings::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "drag-precision", CGlobalSettings, onAttrDragPrecision);
  ORV_BIND_ATTR(info, "mouse-wheel-precision", CGlobalSettings, onAttrMouseWheelPrecision);
  ORV_BIND_ATTR(info, "shift-key-precision", CGlobalSettings, onAttrShiftKeyPrecision);
  ORV_BIND_ATTR(info, "radial-knob-mode", CGlobalSettings, onAttrRadialKnobMode);
  ORV_BIND_ATTR(info, "show-knob-labels", CGlobalSettings, onAttrShowKnobLabels);
  ORV_BIND_ATTR(info, "tablet-mode", CGlobalSettings, onAttrTabletMode);
  ORV_BIND_ATTR(info, "is-mouse-wheel-on-lists", CGlobalSettings, onAttrIsMouseWheelOnLists);
  ORV_BIND_ATTR(info, "show-virtual-keyboard", CGlobalSettings, onAttrShowVirtualKeyboard);
}

} // namespace orv
