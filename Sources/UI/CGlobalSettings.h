#pragma once

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:global-settings" (object "ui.global-settings"): the interface settings
// shared by all instances, read by the controls. The data set gives each
// attribute by expansion from the shared attributes of "ui.global-data", so
// the fields follow the stored settings.
//
// Precisions from the setting v (0 to 1): drag 0.05 * 50^-v, mouse wheel
// 0.2 * 40^-v, Shift (3/20)^v / 1.5.
class CGlobalSettings : public CObject {
public:
  static double dragPrecisionOf(double v) noexcept;
  static double wheelPrecisionOf(double v) noexcept;
  static double shiftPrecisionOf(double v) noexcept;

  [[nodiscard]] virtual CError* onAttrDragPrecision(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrMouseWheelPrecision(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrShiftKeyPrecision(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrRadialKnobMode(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrShowKnobLabels(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrTabletMode(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrIsMouseWheelOnLists(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrShowVirtualKeyboard(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  // At v = 0 until set.
  double dragPrecision = dragPrecisionOf(0.0);
  double wheelPrecision = wheelPrecisionOf(0.0);
  double shiftPrecision = shiftPrecisionOf(0.0);
  bool radialKnobMode = false;
  bool showKnobLabels = false;
  bool tabletMode = false;
  bool isMouseWheelOnLists = false;
  bool showVirtualKeyboard = false;

private:
  [[nodiscard]] CError* setPrecision(double& field, double (*rule)(double), CAttrValue& value, const char* name);
};

} // namespace orv
