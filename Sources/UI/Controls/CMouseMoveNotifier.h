#pragma once

#include <cstdint>

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CError;

// "ui:mouse-move-notifier": an invisible view that passes each mouse event
// it receives on. With "is-send-to-parent" the parent view gets the event
// itself first; then the view at "target-view" gets the event named by the
// notifier's "<event>-event" attribute (none when that is empty). Moves,
// presses, releases, the wheel and the extra buttons carry the received
// data unchanged; the others none. An error of the parent stops the target.
// Its own view commands never run and it takes no "hover". It adds no names
// to the view's table; the attributes are read in init.
class CMouseMoveNotifier : public CView {
public:
  // One name for each mouse event a view receives.
  static constexpr int32_t kEventCount = 15;

  CMouseMoveNotifier() noexcept = default;
  ~CMouseMoveNotifier() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* onMouseCancel() override;
  [[nodiscard]] CError* onMouseCancelR() override;
  [[nodiscard]] CError* onMouseEnter() override;
  [[nodiscard]] CError* onMouseEnterTop() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseExitTop() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePressR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseTopExit() override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseXbuttonPress(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseXbuttonRelease(CAttrMap& data) override;

  // The received event's name and the attribute naming what the target gets.
  static const char* eventName(int32_t index) noexcept;
  static const char* attributeName(int32_t index) noexcept;
  const CString& getTargetEventName(int32_t index) const noexcept { return eventNames[index]; }
  CView* getForwardView() const noexcept { return forwardTo; }

  static CObject* create();

protected:
  // data null: the event has none.
  [[nodiscard]] CError* pass(int32_t index, CAttrMap* data);

  CString eventNames[kEventCount];
  CView* forwardTo = nullptr;
  CTarget<CView*> receiver;
};

} // namespace orv
