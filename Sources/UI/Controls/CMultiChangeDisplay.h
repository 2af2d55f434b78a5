#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/Controls/CFrame.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CUIParamController;

// "ui:multichange-display": the frame that lists the groups a multi-change
// drag edits. Shown, it has the state "show" and turns the multi-change of
// its parameter controller ("ui-param-controller", by default the sibling
// "^ui-param-controller") on; hidden, both are off. "element" names the
// element it lists, and its "offset-y" is kept as its own offset without
// moving it. So far its items are not built (rebuild does nothing).
class CMultiChangeDisplay : public CFrame {
public:
  [[nodiscard]] CError* init() override;

  // Nothing when it already is in that state.
  [[nodiscard]] virtual CError* setShown(bool shown);
  [[nodiscard]] virtual CError* rebuild();
  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);
  [[nodiscard]] CError* attrOffsetY(CAttrValue& value) override;

  bool isShown() const noexcept { return shown; }
  int32_t getElement() const noexcept { return element; }
  double getOwnOffsetY() const noexcept { return ownOffsetY; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CTarget<CUIParamController*> controllerTarget;
  bool shown = false;
  int32_t element = 0;
  double ownOffsetY = 0.0;
};

} // namespace orv
