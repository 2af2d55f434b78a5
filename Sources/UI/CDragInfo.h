#pragma once

#include "Core/CTarget.h"
#include "UI/CHIDInfoUpdateHandler.h"

namespace orv {

class CError;
class CGlobalSettings;
class CView;

// Follows one mouse drag on a view: the pointer's motion in window pixels
// becomes the step and the running position of its item, within limits.
// It hides the cursor during the drag when asked, wraps it at the screen
// edges, returns it to the press point at the end, and can mirror another
// tracker (its master) so that linked controls move together. With
// "tablet-mode" it never hides, wraps or moves the cursor.
//
// The tracker reads the pointer through the view's window sink and is one
// of its pointer handlers while active: a move the program makes (a wrap,
// a return) tells it first, so a warp is never travel. Main thread only.
//
//   drag.beginDrag(view, nullptr, true, true, true);
//   drag.update(shift, true);             // on every move
//   double d = drag.getItem().y;          // the position since the press
//   drag.endDrag();
class CDragInfo : public CHIDInfoUpdateHandler {
public:
  struct CItem {
    double dx = 0.0;
    double dy = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double x = 0.0;
    double y = 0.0;
    double rawX = 0.0;
    double rawY = 0.0;
  };
  struct CRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
  };

  CDragInfo() noexcept = default;
  // Leaves the handler list and shows a cursor it hid; never moves the
  // pointer (the view may be closing).
  ~CDragInfo() override;
  CDragInfo(const CDragInfo&) = delete;
  CDragInfo& operator=(const CDragInfo&) = delete;

  // Starts from the master's start point, else from the pointer. Always null.
  [[nodiscard]] CError* beginDrag(CView* dragged, CDragInfo* masterInfo, bool vertical, bool hideCursor,
                                  bool returnCursor);
  // The motion since the last update (fine: times the Shift precision) into
  // the item; with a master its step, without reading the pointer.
  void update(bool fine, bool scaled);
  // Returns the cursor to the start point when asked to, shows a cursor it
  // hid; nothing while idle.
  void endDrag();
  // The window wraps the pointer round the screen edges; no step results.
  void wrapCursor();
  void returnCursorToStart();
  // The pointer to the centre of r (view coordinates); that is the new start.
  void setCursorPosition(const CRect& r);
  // Hides the cursor now when the drag asked for hiding.
  void hideCursor();

  // Sticky limits on the drag axis: tested on the raw sums, so the position
  // waits at an edge until the pointer is back inside.
  void setAxisRange(double min, double max);
  // Plain limits on the drag axis: motion beyond them is dropped, so the
  // position turns back as soon as the pointer does.
  void setLimits(double min, double max);
  // The position on the drag axis becomes a plain limit (a maximum above 0,
  // else a minimum).
  void resetAtLimit();
  // Plain limits that keep moved touching area.
  void limitToArea(const CRect& area, const CRect& moved);

  // The program moved the pointer: the next step starts from where it is.
  void updateHIDInfo() override;

  const CItem& getItem() const noexcept { return item; }
  bool isActive() const noexcept { return active; }
  bool isCursorHidden() const noexcept { return cursorHidden; }
  int getAxis() const noexcept { return axis; }

  // A factor the owner stores after beginDrag for the values it reads.
  double valueScale = 0.0;
  double startX = 0.0;
  double startY = 0.0;

private:
  struct CLimits {
    bool hasMinX = false, hasMinY = false, hasMaxX = false, hasMaxY = false;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  };

  CGlobalSettings* settings();
  bool isTabletMode();
  void applyItem();
  void readPointer(double& x, double& y) const;
  void leaveHandlers();

  CLimits limits;
  CItem item;
  CTarget<CGlobalSettings*> settingsTarget;
  bool stickyLimits = false;
  bool cursorHidden = false;
  bool returnCursorAtEnd = false;
  bool active = false;
  bool registered = false;
  int axis = 0;
  double lastX = 0.0;
  double lastY = 0.0;
  CDragInfo* master = nullptr;
  bool hideCursorDuringDrag = false;
  CView* view = nullptr;
};

} // namespace orv
