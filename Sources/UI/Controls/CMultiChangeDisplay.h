#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/Controls/CFrame.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CStringArray;
class CUIParamController;

// "ui:multichange-display": the pop-over that lists the groups a multi-
// change drag edits, one row per active audio group with the group's name
// and the value of "element" in it. Shown, it has the state "show" and turns
// on the multi-change of its parameter controller ("ui-param-controller-
// path"); hidden, both are off; neither happens while the controller does
// not resolve. rebuild (while shown and the owner, "owner-path", resolves)
// makes or releases rows ("multichange-item-tag", in the child "items") to
// match the groups of the value list "active-audio-groups" (items
// "NAME;NUMBER", numbers from 1), lays out and places itself centred over
// its owner inside the window, "offset-y" (times the window scale) above
// it. Its "offset-y" is its own and never moves it as a view's would.
class CMultiChangeDisplay : public CFrame {
public:
  [[nodiscard]] CError* init() override;

  // Nothing when it already is in that state or without the controller.
  [[nodiscard]] virtual CError* setShown(bool shown);
  [[nodiscard]] virtual CError* rebuild();
  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);
  [[nodiscard]] CError* attrOffsetY(CAttrValue& value) override;

  // The group names and value texts of the rows, as rebuild shows them.
  [[nodiscard]] CError* collectGroups(CStringArray& names, CStringArray& values);
  // The outer border left that centres a display w wide over an owner ownerW
  // wide at ownerX inside a root rootW wide; the right edge wins.
  static double placeLeft(double w, double ownerW, double ownerX, double rootW) noexcept;

  bool isShown() const noexcept { return shown; }
  int32_t getElement() const noexcept { return element; }
  double getOwnOffsetY() const noexcept { return ownOffsetY; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  int32_t element = 0;
  bool shown = false;
  double ownOffsetY = 0.0;
  CTarget<CView*> ownerTarget;
  CTarget<CUIParamController*> controllerTarget;
};

} // namespace orv
