// The scroller bar's input: hover, zone drags, paging, timed arrow
// scrolls, the wheel and right-drag zoom.

#include <cmath>
#include <limits>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CUpdateTimer.h"
#include "UI/Controls/CScrollerBar.h"

namespace orv {

namespace {

constexpr int32_t kButtonLeft = 76;
constexpr int32_t kButtonRight = 82;
// The repeat rate of an arrow scroll: every tick of the timer.
constexpr double kEveryTick = 9999.0;

} // namespace

double CScrollerBar::alongAxis(const CAttrMap& data) const noexcept {
  return readEventReal(data, isVertical ? "y" : "x", 0.0);
}

bool CScrollerBar::inZone(int32_t i, double x, double y) const noexcept {
  const CZone& z = zones[i];
  return x >= z.x && y >= z.y && x < z.x + z.width && y < z.y + z.height;
}

void CScrollerBar::disarmPopupDrag() {
  dragInfo.endDrag();
  dragZone = -1;
  if (CView* view = scrolledView.get())
    view->invalidate();
  isPopupDragArmed = false;
}

CError* CScrollerBar::startTimedScroll(bool isPage, int32_t direction, double target, bool& started) {
  started = false;
  CUpdateTimer* timer = scrollTimer.get();
  // A step of 0 or less would make every step count infinite.
  if (timer == nullptr || !(scrollStepSize > 0.0))
    return nullptr;
  const double first = isPage ? scrollFrameSize : scrollStepSize;
  const double perTick =
      isPage ? scrollFrameSize : double(timer->getInterval()) * 0.001 * scrollScreensPerSecond;
  const double n0 = std::round(first / scrollStepSize), n1 = std::round(perTick / scrollStepSize);
  if (CError* err = setOffset(offset + n0 * scrollStepSize * ratio * direction, true, true))
    return ORV_ERROR(err, getFullName());
  scrollRate = isPage ? scrollFastFps : kEveryTick;
  scrollTickStep = direction * ratio * n1 * scrollStepSize;
  nextScrollTime = getCurrentTime() + scrollHoldTime;
  scrollTarget = target;
  scrolling = true;
  started = true;
  return nullptr;
}

CError* CScrollerBar::onScrollStart(CAttrMap& data) {
  const int32_t direction = readEventReal(data, "delta", 0.0) > 0.0 ? 1 : -1;
  bool started = false;
  if (CError* err = startTimedScroll(false, direction, -1.0, started))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::onScrollStop() {
  scrolling = false;
  return nullptr;
}

CError* CScrollerBar::onScrollTimer() {
  if (!scrolling || !(getCurrentTime() > nextScrollTime))
    return nullptr;
  // A page scroll waits once the visible range reaches the pointer.
  if (scrollTarget >= offset && scrollTarget <= offset + ratio)
    return nullptr;
  if (CError* err = setOffset(offset + scrollTickStep, true, true))
    return ORV_ERROR(err, getFullName());
  // No rate: no repeat.
  nextScrollTime = getCurrentTime() + (scrollRate > 0.0 ? 1.0 / scrollRate : std::numeric_limits<double>::infinity());
  return nullptr;
}

CError* CScrollerBar::beginZoneDrag(bool isRight, bool isPan, bool allowPage, double x, double y) {
  const double length = getLength();
  for (int32_t i = 0; i < 3; ++i) {
    const bool hit = isPan ? i == kZoneBody : inZone(i, x, y);
    if (!hit || i == dragZone)
      continue;
    dragZone = i;
    const bool hide = i != kZoneBody || isRight || isPan || thumbLength > ratio;
    mayHideCursor = hide && !isPopupDragArmed;
    if (CError* err = dragInfo.beginDrag(this, nullptr, isVertical, hide && !isPopupDragArmed, false))
      return ORV_ERROR(err, getFullName());
    if (!isResizeable)
      dragInfo.setLimits(-offset * length, (1.0 - ratio - offset) * length);
  }
  if (allowPage && dragZone < 0 && !isRight) {
    const double p = isVertical ? y : x;
    const double bodyStart = isVertical ? zones[kZoneBody].y : zones[kZoneBody].x;
    bool started = false;
    if (CError* err = startTimedScroll(true, p < bodyStart ? -1 : 1, length > 0.0 ? p / length : 0.0, started))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CScrollerBar::dragStep(CAttrMap& data, int32_t zone) {
  const double length = getLength();
  const CDragInfo::CItem& item = dragInfo.getItem();
  const double before = isVertical ? item.y : item.x;
  dragInfo.update(readEventBool(data, "is-shift"), true);
  // The position moves within the limits; motion beyond them is dropped.
  const double d = ((isVertical ? item.y : item.x) - before) / length;
  if (mayHideCursor) {
    if (readEventBool(data, "is-pan")) {
      if (++panMoveCount % 10 == 0)
        dragInfo.hideCursor();
    } else {
      const double p = alongAxis(data);
      if (p < 0.0 || p > length)
        dragInfo.hideCursor();
    }
  }
  CError* err = nullptr;
  if (zone == kZoneStart)
    err = setRatio(ratio - d, ERatioMode::EndFixed, true);
  else if (zone == kZoneEnd)
    err = setRatio(ratio + d, ERatioMode::StartFixed, true);
  else if (isResizeable && readEventInt(data, "button", 0) == kButtonRight)
    err = setRatio(isVertical ? ratio - d : ratio + d, ERatioMode::Centred, true);
  else
    err = setOffset(offset + d, true, true);
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::onMouseMove(CAttrMap& data) {
  if (CError* err = runCommand(CString("mouse-move"), &data))
    return ORV_ERROR(err, getFullName());
  if (!(getLength() >= 0.1))
    return nullptr;
  const double x = readEventReal(data, "x", 0.0), y = readEventReal(data, "y", 0.0);
  const bool isPan = readEventBool(data, "is-pan");
  const int32_t button = readEventInt(data, "button", 0);
  const CView* root = getRootView();
  if (button == kButtonLeft && !pressed && root != nullptr && root->getAttrBool("is-popup-window")) {
    // The button went down outside the bar, as in a popup opened while held.
    isPopupDragArmed = true;
    if (CError* err = beginZoneDrag(false, isPan, false, x, y))
      return ORV_ERROR(err, getFullName());
  }
  bool redraw = false, overZone = false;
  for (int32_t i = 0; i < 3; ++i) {
    if (dragZone < 0 && inZone(i, x, y) && !isPan) {
      overZone = true;
      if (hoverPiece != i) {
        hoverPiece = i;
        redraw = true;
      }
    }
    if (i == dragZone) {
      if (CError* err = dragStep(data, i))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (!overZone && dragZone < 0) {
    hoverPiece = -1;
    redraw = true;
  }
  if (scrolling) {
    const double p = alongAxis(data);
    const double bodyStart = isVertical ? zones[kZoneBody].y : zones[kZoneBody].x;
    scrollTickStep = (p < bodyStart ? -1.0 : 1.0) * std::fabs(scrollTickStep);
    scrollTarget = p / getLength();
  }
  if (redraw)
    invalidate();
  return nullptr;
}

CError* CScrollerBar::onMousePress(CAttrMap& data) {
  if (CError* err = runCommand(CString("mouse-press"), &data))
    return ORV_ERROR(err, getFullName());
  if (isPopupDragArmed)
    disarmPopupDrag();
  pressed = true;
  if (scrolledView.get() == nullptr)
    return nullptr;
  const bool isPan = readEventBool(data, "is-pan");
  if (readEventBool(data, "is-double-click") && !isPan && isSnapshotsEnabled) {
    if (CError* err = switchSnapshot())
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  if (CError* err =
          beginZoneDrag(false, isPan, true, readEventReal(data, "x", 0.0), readEventReal(data, "y", 0.0)))
    return ORV_ERROR(err, getFullName());
  if (isPan) {
    hoverPiece = kZoneBody;
    invalidate();
  }
  return nullptr;
}

CError* CScrollerBar::onMousePressR(CAttrMap& data) {
  if (CError* err = runCommand(CString("mouse-press-r"), &data))
    return ORV_ERROR(err, getFullName());
  const bool isPan = readEventBool(data, "is-pan");
  if (CError* err = beginZoneDrag(true, isPan, true, readEventReal(data, "x", 0.0), readEventReal(data, "y", 0.0)))
    return ORV_ERROR(err, getFullName());
  if (isPan) {
    hoverPiece = kZoneBody;
    invalidate();
  }
  return nullptr;
}

CError* CScrollerBar::onMouseRelease(CAttrMap& data) {
  if (CError* err = runCommand(CString("mouse-release"), &data))
    return ORV_ERROR(err, getFullName());
  pressed = false;
  if (dragInfo.isCursorHidden() && dragZone >= 0) {
    const CZone& z = zones[dragZone];
    dragInfo.setCursorPosition(CDragInfo::CRect{z.x, z.y, z.width, z.height});
  }
  dragZone = -1;
  if (readEventBool(data, "is-pan")) {
    hoverPiece = -1;
    invalidate();
  }
  dragInfo.endDrag();
  scrolling = false;
  return nullptr;
}

CError* CScrollerBar::onMouseReleaseR(CAttrMap& data) {
  if (CError* err = runCommand(CString("mouse-release-r"), &data))
    return ORV_ERROR(err, getFullName());
  if (dragZone >= 0) {
    if (readEventBool(data, "is-pan")) {
      hoverPiece = -1;
      invalidate();
    } else {
      const CZone& z = zones[dragZone];
      dragInfo.setCursorPosition(CDragInfo::CRect{z.x, z.y, z.width, z.height});
    }
    dragZone = -1;
  }
  dragInfo.endDrag();
  return nullptr;
}

CError* CScrollerBar::onMouseExit() {
  if (hoverPiece != -1) {
    hoverPiece = -1;
    invalidate();
  }
  if (isPopupDragArmed)
    disarmPopupDrag();
  return nullptr;
}

CError* CScrollerBar::onMouseWheel(CAttrMap& data) {
  if (dragZone >= 0)
    return nullptr;
  if (hoverPiece != -1) {
    hoverPiece = -1;
    invalidate();
  }
  const double delta = readEventReal(data, "delta", 0.0);
  CView* view = scrolledView.get();
  CError* err = nullptr;
  if (isResizeable) {
    err = setRatio(ratio + 0.1 * delta, ERatioMode::Centred, true);
  } else if (view != nullptr) {
    // Half the visible height per step, as a fraction of the content.
    const double height = view->getArea().contentHeight();
    if (height > 0.0)
      err = setOffset(offset - 0.5 * delta * view->getArea().getClip().height / height, true, true);
  }
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  if (CError* moved = onMouseMove(data))
    return ORV_ERROR(moved, getFullName());
  return nullptr;
}

} // namespace orv
