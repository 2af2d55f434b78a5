#pragma once

#include <cstdint>

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CView.h"

namespace orv {

// "ui:mouse-move-notifier": turns the mouse events it receives into named
// events of another view. It adds no names to the view's table.
class CMouseMoveNotifier : public CView {
public:
  // One name for each mouse event a view receives.
  static constexpr int32_t kEventCount = 15;

  CMouseMoveNotifier() noexcept = default;
  ~CMouseMoveNotifier() override = default;

  static CObject* create();

protected:
  CString eventNames[kEventCount];
  CTarget<CView*> receiver;
};

} // namespace orv
