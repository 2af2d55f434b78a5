#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CFrame.h"

namespace orv {

class CClassInfo;

// "ui:window-drag": the framed root view of a window that moves its window
// when dragged. It adds no names to the frame's table.
class CWinDrag : public CFrame {
public:
  CWinDrag() noexcept = default;
  ~CWinDrag() override = default;

  bool isDragging() const noexcept { return dragging; }

  static CObject* create();

protected:
  double dragStartX = 0.0;
  double dragStartY = 0.0;
  bool mayDrag = false;
  bool dragging = false;
  CTarget<CObject*> window;
  double windowStartX = 0.0;
  double windowStartY = 0.0;
};

} // namespace orv
