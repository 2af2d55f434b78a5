#pragma once

#include "Core/CString.h"
#include "UI/CViewBase.h"

namespace orv {

class CAttrMap;
class CClassInfo;
class CError;

// The second level of the view chain: the input events every view answers.
// Presses, releases, moves and cancels run the view commands bound to the
// event (runCommand, with the event's data); "mouse-enter" and "mouse-exit"
// also set and clear the state "hover". The wheel, the extra buttons, keys,
// "focus", "blur" and the "-top" variants do nothing here. A control either
// calls the base handler first or replaces it.
class CViewBaseCtlEvents : public CViewBase {
public:
  // Defined by CViewBaseState.
  [[nodiscard]] virtual CError* runCommand(const CString& event, CAttrMap* data) = 0;
  [[nodiscard]] virtual CError* setState(const CString& names, bool immediately = false) = 0;
  [[nodiscard]] virtual CError* unsetState(const CString& names, bool immediately = false) = 0;
  using CObject::setState;

  [[nodiscard]] virtual CError* onMouseCancel();
  [[nodiscard]] virtual CError* onMouseCancelR();
  [[nodiscard]] virtual CError* onMouseEnter();
  [[nodiscard]] virtual CError* onMouseEnterTop();
  [[nodiscard]] virtual CError* onMouseExit();
  [[nodiscard]] virtual CError* onMouseExitTop();
  [[nodiscard]] virtual CError* onMouseTopExit();
  [[nodiscard]] virtual CError* onMouseMove(CAttrMap& data);
  [[nodiscard]] virtual CError* onMousePress(CAttrMap& data);
  [[nodiscard]] virtual CError* onMousePressR(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseRelease(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseReleaseR(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseWheel(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseXbuttonPress(CAttrMap& data);
  [[nodiscard]] virtual CError* onMouseXbuttonRelease(CAttrMap& data);
  [[nodiscard]] virtual CError* onKeyPress(CAttrMap& data);
  [[nodiscard]] virtual CError* onKeyRelease(CAttrMap& data);
  // "focus" carries "is-tab".
  [[nodiscard]] virtual CError* onFocus(CAttrMap& data);
  [[nodiscard]] virtual CError* onBlur();

  // Runs "focus-lost" on the view's window.
  [[nodiscard]] CError* releaseKeyFocus();

  static void registerEvents(CClassInfo* info);

private:
  [[nodiscard]] CError* runBound(const char* event, CAttrMap* data);
};

} // namespace orv
