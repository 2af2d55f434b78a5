#include "UI/CDragInfo.h"

#include <algorithm>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CGlobalSettings.h"
#include "UI/CView.h"
#include "UI/IViewWindowSink.h"

namespace orv {

CDragInfo::~CDragInfo() {
  if (!active)
    return;
  leaveHandlers();
  if (cursorHidden && view != nullptr)
    view->showCursor(true);
  cursorHidden = false;
  active = false;
}

CGlobalSettings* CDragInfo::settings() { return view != nullptr ? settingsTarget.get() : nullptr; }

bool CDragInfo::isTabletMode() {
  const CGlobalSettings* s = settings();
  return s != nullptr && s->tabletMode;
}

void CDragInfo::readPointer(double& x, double& y) const {
  x = y = 0.0;
  IViewWindowSink* sink = view != nullptr ? view->getSink() : nullptr;
  if (sink == nullptr || !sink->getPointer(x, y))
    x = y = 0.0;
}

void CDragInfo::leaveHandlers() {
  if (!registered)
    return;
  registered = false;
  if (IViewWindowSink* sink = view != nullptr ? view->getSink() : nullptr)
    sink->removePointerHandler(this);
}

CError* CDragInfo::beginDrag(CView* dragged, CDragInfo* masterInfo, bool vertical, bool hideCursor,
                             bool returnCursor) {
  limits = CLimits();
  stickyLimits = false;
  // A second begin keeps the registration with the sink it was made with.
  if (registered && dragged != view)
    leaveHandlers();
  view = dragged;
  valueScale = 1.0;
  returnCursorAtEnd = returnCursor;
  axis = vertical ? 1 : 0;
  master = masterInfo;
  hideCursorDuringDrag = hideCursor;
  item = CItem();
  settingsTarget.init(view, CString("ui.global-settings"), CString(), nullptr, CString());
  settingsTarget.isRequired = true;
  if (master != nullptr) {
    startX = master->startX;
    startY = master->startY;
  } else {
    readPointer(startX, startY);
  }
  if (!registered && view != nullptr) {
    if (IViewWindowSink* sink = view->getSink()) {
      sink->addPointerHandler(this);
      registered = true;
    }
  }
  lastX = startX;
  lastY = startY;
  active = true;
  return nullptr;
}

void CDragInfo::update(bool fine, bool scaled) {
  if (!active)
    return;
  if (master != nullptr) {
    item.dx = master->item.dx;
    item.dy = master->item.dy;
    lastX = master->lastX;
    lastY = master->lastY;
  } else {
    double factor = 1.0;
    if (fine) {
      const CGlobalSettings* s = settings();
      factor = s != nullptr ? s->shiftPrecision : CGlobalSettings::shiftPrecisionOf(0.0);
    }
    if (scaled && view != nullptr)
      factor *= view->getWindowScale();
    double px = 0.0, py = 0.0;
    readPointer(px, py);
    item.dx = (px - lastX) * factor * item.scaleX;
    item.dy = (py - lastY) * factor * item.scaleY;
    lastX = px;
    lastY = py;
  }
  applyItem();
  if (hideCursorDuringDrag && !cursorHidden && !isTabletMode())
    hideCursor();
}

void CDragInfo::applyItem() {
  item.rawX += item.dx;
  item.rawY += item.dy;
  bool heldX = false, heldY = false;
  if (stickyLimits) {
    if (limits.hasMaxX && item.rawX > limits.maxX) {
      item.dx = std::max(0.0, limits.maxX - item.x);
      item.x = limits.maxX;
      heldX = true;
    }
    if (limits.hasMaxY && item.rawY > limits.maxY) {
      item.dy = std::max(0.0, limits.maxY - item.y);
      item.y = limits.maxY;
      heldY = true;
    }
    if (limits.hasMinX && item.rawX < limits.minX) {
      item.dx = std::min(0.0, limits.minX - item.x);
      item.x = limits.minX;
      heldX = true;
    }
    if (limits.hasMinY && item.rawY < limits.minY) {
      item.dy = std::min(0.0, limits.minY - item.y);
      item.y = limits.minY;
      heldY = true;
    }
  }
  if (!heldX)
    item.x += item.dx;
  if (!heldY)
    item.y += item.dy;
  if (stickyLimits)
    return;
  if (limits.hasMinX)
    item.x = std::max(item.x, limits.minX);
  if (limits.hasMinY)
    item.y = std::max(item.y, limits.minY);
  if (limits.hasMaxX)
    item.x = std::min(item.x, limits.maxX);
  if (limits.hasMaxY)
    item.y = std::min(item.y, limits.maxY);
}

void CDragInfo::hideCursor() {
  if (!hideCursorDuringDrag || cursorHidden || view == nullptr || isTabletMode())
    return;
  view->showCursor(false);
  cursorHidden = true;
}

void CDragInfo::endDrag() {
  if (!active)
    return;
  leaveHandlers();
  master = nullptr;
  item = CItem();
  if (returnCursorAtEnd && view != nullptr && !isTabletMode()) {
    hideCursor();
    view->moveMouseCursor(startX, startY);
  }
  if (cursorHidden && view != nullptr)
    view->showCursor(true);
  cursorHidden = false;
  active = false;
}

void CDragInfo::wrapCursor() {
  if (!active || view == nullptr || isTabletMode())
    return;
  if (IViewWindowSink* sink = view->getSink()) {
    CAttrMap none;
    logAndRelease(sink->runWindowEvent(CString("wrap-around-mouse-cursor"), none));
  }
  readPointer(lastX, lastY);
}

void CDragInfo::returnCursorToStart() {
  if (!active || view == nullptr || isTabletMode())
    return;
  hideCursor();
  view->moveMouseCursor(startX, startY);
}

void CDragInfo::setCursorPosition(const CRect& r) {
  if (view == nullptr || isTabletMode())
    return;
  const CViewRect& area = view->getArea().getRect();
  view->moveMouseCursor(area.x + r.x + r.width * 0.5, area.y + r.y + r.height * 0.5);
  readPointer(startX, startY);
}

void CDragInfo::setAxisRange(double min, double max) {
  stickyLimits = true;
  limits = CLimits();
  if (axis == 0) {
    limits.hasMinX = limits.hasMaxX = true;
    limits.minX = min;
    limits.maxX = max;
  } else {
    limits.hasMinY = limits.hasMaxY = true;
    limits.minY = min;
    limits.maxY = max;
  }
}

void CDragInfo::setLimits(double min, double max) {
  setAxisRange(min, max);
  stickyLimits = false;
}

void CDragInfo::resetAtLimit() {
  const double v = axis == 0 ? item.x : item.y;
  limits = CLimits();
  stickyLimits = false;
  if (v > 0.0) {
    (axis == 0 ? limits.hasMaxX : limits.hasMaxY) = true;
    (axis == 0 ? limits.maxX : limits.maxY) = v;
  } else {
    (axis == 0 ? limits.hasMinX : limits.hasMinY) = true;
    (axis == 0 ? limits.minX : limits.minY) = v;
  }
}

void CDragInfo::limitToArea(const CRect& a, const CRect& b) {
  stickyLimits = false;
  limits.hasMinX = limits.hasMinY = limits.hasMaxX = limits.hasMaxY = true;
  limits.minX = a.x - b.x - b.width;
  limits.minY = a.y - b.y - b.height;
  limits.maxX = a.x + a.width - b.x;
  limits.maxY = a.y + a.height - b.y;
}

void CDragInfo::updateHIDInfo() { readPointer(lastX, lastY); }

} // namespace orv
