#pragma once

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "UI/CViewBaseCtlEvents.h"

namespace orv {

class CClassInfo;
class CError;
class CViewState;

// The third level of the view chain: view states and view commands.
// setState and unsetState switch named states (blank-separated) on and
// off. The value of an attribute that some state touches is that of the
// last state in child order that is on and sets it, else the value the view
// had before the first such state came on. A change of a real-valued
// attribute moves linearly over the switched state's "duration" on the view
// clock (updateStateAnimations, run before each paint), at once when
// immediately is set. runCommand runs the "ui:view-command" children bound
// to an event.
class CViewBaseState : public CViewBaseCtlEvents {
public:
  using CObject::setState;
  [[nodiscard]] CError* setState(const CString& names, bool immediately = false) override;
  [[nodiscard]] CError* unsetState(const CString& names, bool immediately = false) override;
  // Every "ui:view-command" child whose "on-event" is event runs with data
  // (null: none); the first error stops the run and is returned.
  [[nodiscard]] CError* runCommand(const CString& event, CAttrMap* data) override;

  bool isStateOn(const CString& name) const noexcept { return onStates.indexOf(name) >= 0; }
  // The state switched on last; empty when none is on.
  const CString& getCurrentStateName() const noexcept { return currentState; }
  // Moves the running transitions to the view clock; true while one runs.
  [[nodiscard]] CError* updateStateAnimations(bool& running);
  bool isAnimating() const noexcept { return !animations.isEmpty() || isMorphing(); }
  // How far the cross-fade of the last state change has come: 0 to 1.
  double getMorphFraction() const;
  // While the cross-fade of the last state change runs.
  bool isMorphing() const;
  // When it began on the view clock.
  double getMorphStart() const noexcept { return morphStart; }

  // Redraws the whole view (CViewBasePlacement).
  virtual void invalidate() = 0;

  static void registerEvents(CClassInfo* info);

protected:
  // The child state of that name, or null.
  CViewState* findViewState(const CString& name) const noexcept;

private:
  struct CAnimation {
    CString attr;
    double from = 0.0;
    double to = 0.0;
    double start = 0.0;
    double duration = 0.0;
    CAttrValue target;
  };

  [[nodiscard]] CError* switchStates(const CString& names, bool on, bool immediately);
  [[nodiscard]] CError* switchState(const CString& name, bool on, bool immediately);
  // The value state changes give attr now; false: the base value (absent
  // or empty when the view had none).
  bool stateValue(const CString& attr, CAttrValue& out) const;
  [[nodiscard]] CError* applyAttribute(const CString& attr, double duration, bool immediately);
  int32_t findAnimation(const CString& attr) const noexcept;

  CStringArray onStates;
  CString currentState;
  // attribute -> the view's value before any state set it
  CAttrMap baseValues;
  CArray<CAnimation> animations;
  double morphStart = 0.0;
  double morphDuration = 0.0;
};

} // namespace orv
