#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:min-max": a value range for scales and meters (minimum, maximum,
// "is-log", "scale-power"), announced with "min-max-update" whenever it
// changes. The range comes from "min" and "max", or from child interface
// parameters: "ui-param-min" and "ui-param-max" (their displayed values), or
// "ui-param-param-min-max" (the displayed ends of its parameter's range).
// The last writer wins. Main thread only.
class CMinMax : public CObject, public CUIParamUpdateHandler {
public:
  CMinMax() noexcept = default;
  ~CMinMax() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;

  void uiParamRegistered(CUIParam* param) override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;
  [[nodiscard]] virtual CError* onMin(CAttrValue& value);
  [[nodiscard]] virtual CError* onMax(CAttrValue& value);
  [[nodiscard]] virtual CError* onScalePower(CAttrValue& value);

  // Derives the range from the parameters.
  [[nodiscard]] CError* recompute();

  bool isLog = false;
  bool isMinParamActive = false;
  bool isMaxParamActive = false;
  bool isRangeParamActive = false;
  double minValue = 0.0;
  double maxValue = 0.0;
  double scalePower = 0.0;
  CUIParam* minParam = nullptr;
  CUIParam* maxParam = nullptr;
  CUIParam* rangeParam = nullptr;

private:
  void setActive(CUIParam* param, bool value);
  [[nodiscard]] CError* store(double& field, CAttrValue& value);
  [[nodiscard]] CError* announce();
};

} // namespace orv
