#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CFrame.h"

namespace orv {

class CAttrMap;
class CClassInfo;
class CError;

// "ui:window-drag": the framed root view of a window that moves its window
// when dragged, when the window's root view has "is-window-draggable". A
// press keeps the renderer's "actual-x" and "actual-y" and the pointer's
// screen position; each move sets the renderer's "x" (queued) and "y" (at
// once) to the start plus the pointer's travel, kept inside the signed
// 16-bit range of X coordinates; each release runs "constrain-window". The
// renderer is the root's "window"; one that does not resolve stops the drag
// and is logged once until it resolves again. It adds no names to the
// frame's table.
class CWinDrag : public CFrame {
public:
  CWinDrag() noexcept = default;
  ~CWinDrag() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;

  bool isDragging() const noexcept { return dragging; }
  bool isDraggable() const noexcept { return mayDrag; }

  static CObject* create();

protected:
  // The renderer, or null (logged at the first miss in a row).
  CObject* findWindow();
  // The pointer's screen position from the window's shared data.
  bool pointerPosition(double& x, double& y) const;

  double dragStartX = 0.0;
  double dragStartY = 0.0;
  bool mayDrag = false;
  bool dragging = false;
  CTarget<CObject*> window;
  double windowStartX = 0.0;
  double windowStartY = 0.0;
};

} // namespace orv
