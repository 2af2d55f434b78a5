#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CDragInfo.h"
#include "UI/CPreparedImage.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CUpdateTimer;

// "ui:scroller-bar": the thumb of a scroller. Its parent is the scroller
// container, whose "scrolled-view" names the view it scrolls; the bar shows
// the visible part of that view along one axis as an offset and a ratio
// (both 0 to 1) and writes the view's "offset-x/-y" and "ratio-x/-y" when
// the user moves or resizes the thumb. Both values are mirrored into the
// optional interface parameters ".ui-param-offset" and ".ui-param-ratio".
//
// The thumb is drawn over its own range (thumbStart, thumbLength): the true
// range, or, when that is shorter than 40 units, a thumb of 40 units that
// always covers the true range. Five pieces from the image set (body tiled
// along the axis, end cap, start cap, end and start resize handles), in
// colour states "" and "Hilite" (body hovered) and "Hover" (a handle).
//
// Input (CScrollerBarInput.cpp): hover over the three hot zones (body, end
// handle, start handle), drags of them, paging towards a press on the free
// part, timed arrow scrolls ("scroll-start", "scroll-stop") driven by the
// "tick" of the timer at "scroll-timer", the wheel and right-drag zoom of a
// resizeable bar. Main thread only.
class CScrollerBar : public CView, public CUIParamUpdateHandler {
public:
  static constexpr int32_t kImageCount = 5;
  enum class ERatioMode : uint8_t { StartFixed, Centred, EndFixed };
  // Hot zones, tested in this order.
  static constexpr int32_t kZoneBody = 0;
  static constexpr int32_t kZoneEnd = 1;
  static constexpr int32_t kZoneStart = 2;
  // The shortest thumb, in units.
  static constexpr double kMinThumbUnits = 40.0;

  struct CZone {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
  };

  CScrollerBar() noexcept;
  ~CScrollerBar() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void detach() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  bool prepareDraw() override;
  void paint(const CPaintContext& context) override;

  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePressR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;

  // The value as a double, 0 when it does not convert.
  [[nodiscard]] virtual CError* attrScrollStepSize(CAttrValue& value);
  // "delta": a resizeable bar's ratio grows by it, centred.
  [[nodiscard]] virtual CError* onChangeRatioBy(CAttrMap& data);
  // "delta" > 0 scrolls on, anything else back.
  [[nodiscard]] virtual CError* onScrollStart(CAttrMap& data);
  // Clears the running-scroll flag.
  [[nodiscard]] virtual CError* onScrollStop();
  [[nodiscard]] virtual CError* onScrollTimer();
  [[nodiscard]] virtual CError* onScrolledViewChanged();
  [[nodiscard]] virtual CError* onSwitchSnapshot();
  [[nodiscard]] virtual CError* onUpdateScroller();
  [[nodiscard]] CError* uiParamSlotChanged(const CSlotChange& change) override;

  // Moves the true range to value (clamped to 0 .. 1 - ratio); moveThumb
  // moves the drawn thumb with it. notify writes the view and the
  // parameter. An unchanged or non-finite value does nothing.
  [[nodiscard]] CError* setOffset(double value, bool notify, bool moveThumb);
  // The visible fraction, from the view's minimum ratio to 1.
  [[nodiscard]] CError* setRatio(double value, ERatioMode mode, bool notify);
  // Reads the view's offset and ratio (0 and 1 when it does not scroll).
  [[nodiscard]] CError* updateFromView();
  [[nodiscard]] CError* switchSnapshot();
  void layoutPieces();
  // Moves at once, then repeats on the timer; refused (started false)
  // without a timer or with a step size of 0 or less.
  [[nodiscard]] CError* startTimedScroll(bool isPage, int32_t direction, double target, bool& started);

  double getOffset() const noexcept { return offset; }
  double getRatio() const noexcept { return ratio; }
  double getThumbStart() const noexcept { return thumbStart; }
  double getThumbLength() const noexcept { return thumbLength; }
  double getScrollStepSize() const noexcept { return scrollStepSize; }
  bool isScrolling() const noexcept { return scrolling; }
  bool isPressed() const noexcept { return pressed; }
  int32_t getHoverPiece() const noexcept { return hoverPiece; }
  int32_t getDragZone() const noexcept { return dragZone; }
  const CZone& getZone(int32_t i) const noexcept { return zones[i]; }
  int32_t getPieceLayer(int32_t i) const noexcept { return pieceLayers[i]; }
  int32_t getRealRangeLayer() const noexcept { return realRangeLayer; }
  double getScrollTickStep() const noexcept { return scrollTickStep; }
  double getScrollTarget() const noexcept { return scrollTarget; }
  // The bar's size along and across its axis, in window pixels.
  double getLength() const noexcept;
  double getThickness() const noexcept;
  // The shortest thumb as a fraction of the length.
  double getMinThumbLength() const noexcept;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // The pointer's coordinate along the axis.
  double alongAxis(const CAttrMap& data) const noexcept;
  bool inZone(int32_t i, double x, double y) const noexcept;
  [[nodiscard]] CError* dragStep(CAttrMap& data, int32_t zone);
  [[nodiscard]] CError* beginZoneDrag(bool isRight, bool isPan, bool allowPage, double x, double y);
  // Ends a drag begun by a move in a popup window.
  void disarmPopupDrag();
  // The view's offset and ratio along the axis.
  void readView(CView* view, double& viewOffset, double& viewRatio) const;
  // Writes "offset-x/-y" or "ratio-x/-y" on the view.
  [[nodiscard]] CError* writeView(CView* view, bool isRatio, double value);
  void writeParam(int32_t slot, double value);
  [[nodiscard]] CError* applyParams();
  [[nodiscard]] CError* showContainer();
  void redrawWithView();

  int32_t pieceLayers[kImageCount] = {};
  double scrollRate = 0.0;
  double scrollTickStep = 0.0;
  double scrollTarget = 0.0;
  double nextScrollTime = 0.0;
  struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
  };
  CPoint piecePos[kImageCount];
  int32_t snapshotIndex = 0;
  CPreparedImage pieceImages[kImageCount];
  int32_t panMoveCount = 0;
  int32_t hoverPiece = -1;
  CDragInfo dragInfo;
  bool scrolling = false;
  bool mayHideCursor = false;
  bool isPopupDragArmed = false;
  bool pressed = false;
  bool isResizeable = false;
  bool isShowRealRange = false;
  bool isSnapshotsEnabled = false;
  bool isVertical = false;
  int32_t dragZone = -1;
  CZone zones[3];
  int32_t realRangeLayer = -1;
  CTarget<CView*> scrolledView;
  double scrollFastFps = 0.0;
  double scrollFrameSize = 0.0;
  double scrollHoldTime = 0.0;
  double offset = 0.0;
  double ratio = 1.0;
  double scrollScreensPerSecond = 0.0;
  double scrollStepSize = 0.0;
  CTarget<CUpdateTimer*> scrollTimer;
  struct CSnapshot {
    double offset = 0.0;
    double ratio = 1.0;
  };
  CSnapshot snapshots[2];
  double initTime = 0.0;
  int32_t offsetSlot = -1;
  int32_t ratioSlot = -1;
  double thumbStart = 0.0;
  double thumbLength = 1.0;
};

} // namespace orv
