#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CValueList;

// The base of the selectors: a row of buttons of which one is active. It has
// no tag of its own. The button events reach it from its buttons; those a
// selector does not use do nothing, so that a derived selector can take
// them over.
class CSelector : public CView {
public:
  // No selection uses it: the first one, even of -1 (none), is applied.
  static constexpr int32_t kNoButton = -2;

  CSelector() noexcept = default;
  ~CSelector() override = default;

  // Makes the buttons again from the value list.
  [[nodiscard]] virtual CError* updateButtons();
  // Selects the button of index as the active one.
  [[nodiscard]] virtual CError* setActiveButton(int32_t index);
  // The value as an int (0 when it does not convert) to setActiveButton.
  [[nodiscard]] virtual CError* attrActiveButton(CAttrValue& value);
  // These four and onButtonReleasedR, onButtonXbutton do nothing.
  [[nodiscard]] virtual CError* onButtonEnter(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonExit(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonCancelledR(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonPressedR(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonReleased(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonReleasedR(CAttrMap& data);
  [[nodiscard]] virtual CError* onButtonXbutton(CAttrMap& data);
  [[nodiscard]] virtual CError* onRebuildButtons();

  int32_t getActiveButton() const noexcept { return activeButton; }
  int32_t getButtonCount() const noexcept { return buttons.count(); }

  static void registerEvents(CClassInfo* info);

protected:
  int32_t activeButton = kNoButton;
  CArray<CView*, 8> buttons;
  CTarget<CValueList*> valueList;
  CString buttonTemplate;
  CString valueFormat;
};

} // namespace orv
