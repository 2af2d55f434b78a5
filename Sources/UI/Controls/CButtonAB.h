#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/Controls/CButton.h"

namespace orv {

class CClassInfo;
class CError;
class CPluginControl;
class CView;

// "ui:button-ab": the A/B comparison switch. Every release switches between
// A and B, writes the interface parameter ".ui-param-ab-state" (0 for A, 1
// for B) and runs "on-ab" on "ui.plugin-control", which swaps the current
// and the shadow state on the audio side. The look follows the state: the
// view state "b-state" on the switch and on the copy button named by
// "copy-button-path", and the colours of the labels ".labels.a" and
// ".labels.b" ("Selection" for the current letter, "ButtonAB" for the
// other). A change of the parameter from elsewhere only moves the look.
class CButtonAB : public CButton {
public:
  CButtonAB() noexcept = default;
  ~CButtonAB() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* uiParamSlotChanged(const CSlotChange& change) override;
  [[nodiscard]] CError* onPushedChanged(bool pushed) override;
  [[nodiscard]] virtual CError* onCopyButtonReady();

  // Stores the state; with notify also writes the parameter and runs
  // "on-ab". The look is applied either way.
  [[nodiscard]] CError* switchState(bool isA, bool notify);

  bool isA() const noexcept { return isStateA; }
  CUIParam* getABParam() const noexcept { return getSlotParam(abStateSlot); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CTarget<CButton*> copyButton;
  bool isStateA = true;
  CView* labels = nullptr;
  CView* labelA = nullptr;
  CView* labelB = nullptr;
  CPluginControl* pluginControl = nullptr;
  int32_t abStateSlot = -1;
};

} // namespace orv
