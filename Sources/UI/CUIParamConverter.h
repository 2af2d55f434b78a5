#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:ui-param-converter": copies the stored value of its child interface
// parameter, plus "incr", into the attribute "attr" of the object "target",
// as a double or (with "is-integer") a rounded integer, which
// "is-ignore-negative" keeps from being written when negative. It lets data-set
// objects without interface parameters follow a parameter.
class CUIParamConverter : public CObject, public CUIParamUpdateHandler {
public:
  CUIParamConverter() noexcept = default;
  ~CUIParamConverter() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;

private:
  bool isIgnoreNegative = false;
  bool isInteger = false;
};

} // namespace orv
