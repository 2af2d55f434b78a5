// The model, the synchronisation with the scrolled view and the
// parameters, the snapshots, the layout of the pieces and their drawing.

#include "UI/Controls/CScrollerBar.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CUIParam.h"
#include "UI/CUpdateTimer.h"
#include "UI/CViewRect.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

bool unchanged(double u, double v) noexcept { return std::fabs(v - u) <= (std::fabs(u) + std::fabs(v)) * 2.2204461e-16; }

} // namespace

CScrollerBar::CScrollerBar() noexcept = default;

CScrollerBar::~CScrollerBar() = default;

CObject* CScrollerBar::create() { return CControlCreator<CScrollerBar>::create(); }

void CScrollerBar::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "scroll-step-size", CScrollerBar, attrScrollStepSize);
  ORV_BIND_EVENT_DATA(info, "change-ratio-by", CScrollerBar, onChangeRatioBy);
  ORV_BIND_EVENT_DATA(info, "scroll-start", CScrollerBar, onScrollStart);
  ORV_BIND_EVENT(info, "scroll-stop", CScrollerBar, onScrollStop);
  ORV_BIND_EVENT(info, "scroll-timer", CScrollerBar, onScrollTimer);
  ORV_BIND_EVENT(info, "scrolled-view-changed", CScrollerBar, onScrolledViewChanged);
  ORV_BIND_EVENT(info, "switch-snapshot", CScrollerBar, onSwitchSnapshot);
  ORV_BIND_EVENT(info, "update-scroller", CScrollerBar, onUpdateScroller);
}

// ---------------------------------------------------------------- set-up

CError* CScrollerBar::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  offsetSlot = addUIParamSlot(CString(".ui-param-offset"), true);
  ratioSlot = addUIParamSlot(CString(".ui-param-ratio"), true);
  // The bar works without its parameters.
  disableWhenAbsent = false;
  disableWhenInactive = false;
  isVertical = getAttrBool("is-vertical");
  isResizeable = getAttrBool("is-resizeable");
  isShowRealRange = getAttrBool("is-show-real-range");
  isSnapshotsEnabled = getAttrBool("is-snapshots-enabled");
  scrollStepSize = getAttrDouble("scroll-step-size");
  scrollFrameSize = getAttrDouble("scroll-frame-size");
  scrollFastFps = getAttrDouble("scroll-fast-fps");
  scrollHoldTime = getAttrDouble("scroll-hold-time");
  scrollScreensPerSecond = getAttrDouble("scroll-screens-per-second");
  initTime = getCurrentTime();
  for (int32_t& layer : pieceLayers)
    layer = addPaintLayer();
  if (isShowRealRange)
    realRangeLayer = addPaintLayer();
  setColorSlotName(0, CString());
  setColorSlotName(1, CString("Edge"));
  CView* container = getParentView();
  if (isResizeable && container != nullptr) {
    if (CError* err = container->setState(CString("shown"), true))
      return ORV_ERROR(err, getFullName());
  }
  if (container != nullptr) {
    scrolledView.init(container, CString(), CString("scrolled-view-changed"), this, CString("scrolled-view"));
    const CString& path = container->getAttrString("scrolled-view");
    if (!path.isEmpty())
      listenObject(container->resolveFullName(path), CString("update-scroller"), CString("update-scroller"));
  }
  return nullptr;
}

CError* CScrollerBar::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  scrollTimer.init(this, CString(), CString(), nullptr, CString("scroll-timer"));
  scrollTimer.isRequired = true;
  scrollTimer.listenEvent(CString("tick"), CString("scroll-timer"));
  (void)scrollTimer.get();
  return nullptr;
}

void CScrollerBar::detach() {
  dragInfo.endDrag();
  scrolling = false;
  scrollTimer.reset();
  scrolledView.reset();
  CView::detach();
}

CError* CScrollerBar::attrScrollStepSize(CAttrValue& value) {
  double step = 0.0;
  if (!value.getReal(step) || !std::isfinite(step))
    step = 0.0;
  scrollStepSize = step;
  return nullptr;
}

// ---------------------------------------------------------------- geometry

double CScrollerBar::getLength() const noexcept {
  const CViewRect& r = getArea().getRect();
  return isVertical ? r.height : r.width;
}

double CScrollerBar::getThickness() const noexcept {
  const CViewRect& r = getArea().getRect();
  return isVertical ? r.width : r.height;
}

double CScrollerBar::getMinThumbLength() const noexcept {
  const double length = getLength();
  if (!(length > 0.0))
    return 1.0;
  return std::min(length, kMinThumbUnits * getDisplayScale()) / length;
}

void CScrollerBar::layoutPieces() {
  const double length = getLength();
  if (!(length >= 0.1))
    return;
  const double thickness = getThickness();
  auto along = [&](int32_t image) {
    int32_t w = 0, h = 0;
    (void)getImageSetFrame(image, true, w, h, true);
    return double(isVertical ? h : w);
  };
  const double a = along(2), b = along(1);
  double h3 = 0.0, h4 = 0.0, g3 = 0.0, g4 = 0.0;
  if (isResizeable) {
    h4 = along(4);
    h3 = along(3);
    g4 = std::round(0.6 * h4);
    g3 = std::round(0.6 * h3);
  }
  const double s = thumbStart * length, l = thumbLength * length, e = s + l;
  // Along the axis from start, len long, across the whole thickness.
  auto place = [&](int32_t layer, double start, double len, double across = 0.0, double acrossLen = -1.0) {
    if (acrossLen < 0.0)
      acrossLen = thickness;
    if (isVertical)
      setPaintLayerRect(layer, across, start, acrossLen, len);
    else
      setPaintLayerRect(layer, start, across, len, acrossLen);
  };
  if (isShowRealRange)
    place(realRangeLayer, offset * length, ratio * length, 0.4 * thickness, 0.2 * thickness);
  const double s0 = CViewRect::snap(s), s1 = CViewRect::snap(e - b);
  place(pieceLayers[2], s0, a);
  place(pieceLayers[1], s1, b);
  place(pieceLayers[0], s0 + a, std::round(s1 - s0 - a));
  place(pieceLayers[4], s, h4);
  place(pieceLayers[3], e - h3, h3);
  auto zone = [&](int32_t i, double start, double len) {
    zones[i] = isVertical ? CZone{0.0, start, thickness, len} : CZone{start, 0.0, len, thickness};
  };
  zone(kZoneStart, s, g4);
  zone(kZoneBody, s + g4, l - g3 - g4);
  zone(kZoneEnd, e - g3, g3);
  for (int32_t i = 0; i < kImageCount; ++i) {
    const int32_t alongAlign = i == 3 ? 1 : -1;
    int32_t x = piecePos[i].x, y = piecePos[i].y;
    if (getAlignedImageCoords(i, true, isVertical ? 0 : alongAlign, isVertical ? alongAlign : 0, pieceLayers[i], x, y))
      piecePos[i] = CPoint{x, y};
  }
}

CError* CScrollerBar::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  // The view is placed before its scrollers: what it announced while the
  // bar had no length is read now.
  if (dragZone < 0) {
    if (CError* err = updateFromView())
      return ORV_ERROR(err, getFullName());
  }
  layoutPieces();
  return nullptr;
}

// ---------------------------------------------------------------- model

void CScrollerBar::readView(CView* view, double& viewOffset, double& viewRatio) const {
  const CViewArea& a = view->getArea();
  viewOffset = 0.0;
  viewRatio = 1.0;
  if (!a.isScrollable)
    return;
  viewOffset = isVertical ? a.offsetY : a.offsetX;
  viewRatio = isVertical ? a.ratioY : a.ratioX;
}

CError* CScrollerBar::writeView(CView* view, bool isRatio, double value) {
  const char* name = isRatio ? (isVertical ? "ratio-y" : "ratio-x") : (isVertical ? "offset-y" : "offset-x");
  if (CError* err = view->setAttrDouble(CString(name), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CScrollerBar::writeParam(int32_t slot, double value) {
  if (!isUIParamActive())
    return;
  if (CUIParam* param = getSlotParam(slot)) {
    CElementRecord record;
    record[0] = value;
    param->setNormValue(0, -1, record);
  }
}

void CScrollerBar::redrawWithView() {
  invalidate();
  if (CView* view = scrolledView.get())
    view->invalidate();
}

CError* CScrollerBar::setOffset(double value, bool notify, bool moveThumb) {
  CView* view = scrolledView.get();
  if (view == nullptr || std::isnan(value))
    return nullptr;
  const double g = value < 0.0 ? 0.0 : std::min(value, 1.0 - ratio);
  if (unchanged(offset, g))
    return nullptr;
  const double delta = g - offset;
  offset = g;
  if (moveThumb) {
    thumbStart += delta;
    if (thumbLength > ratio) {
      // An enlarged thumb moves at half speed and keeps covering the range.
      thumbStart -= delta / 2.0;
      if (delta < 0.0 && thumbStart > g)
        thumbStart = g;
      else if (delta > 0.0 && g + ratio > thumbStart + thumbLength)
        thumbStart = g + ratio - thumbLength;
    }
    thumbStart = std::clamp(thumbStart, 0.0, std::max(0.0, 1.0 - thumbLength));
  }
  if (notify) {
    if (CError* err = writeView(view, false, offset))
      return ORV_ERROR(err, getFullName());
    writeParam(offsetSlot, offset);
  }
  layoutPieces();
  redrawWithView();
  return nullptr;
}

CError* CScrollerBar::setRatio(double value, ERatioMode mode, bool notify) {
  CView* view = scrolledView.get();
  if (view == nullptr || !(getLength() >= 0.1) || std::isnan(value))
    return nullptr;
  const CViewArea& va = view->getArea();
  const double minRatio = isVertical ? va.minRatioY : va.minRatioX;
  const double r = minRatio > value ? minRatio : std::min(value, 1.0);
  if (unchanged(ratio, r))
    return nullptr;
  const double diff = r - ratio;
  const double m = getMinThumbLength();
  const double oldOffset = offset, oldThumbStart = thumbStart, oldThumbEnd = thumbStart + thumbLength;
  switch (mode) {
  case ERatioMode::EndFixed: {
    // The range grows before its start only as far as there is room.
    const double g = std::min(offset, diff);
    const double newOffset = offset - g;
    ratio += g;
    if (ratio > m) {
      thumbLength = ratio;
      thumbStart = std::clamp(newOffset, 0.0, 1.0 - ratio);
    } else {
      thumbLength = m;
      thumbStart = oldThumbEnd - m;
      if (g > 0.0 && oldThumbStart > oldOffset && oldThumbEnd > ratio + oldOffset)
        thumbStart = oldOffset;
    }
    if (CError* err = setOffset(newOffset, notify, false))
      return ORV_ERROR(err, getFullName());
    break;
  }
  case ERatioMode::Centred: {
    ratio = r;
    const double target = offset > 1.0 - r + 0.01 ? 1.0 - r : offset - diff / 2.0;
    if (CError* err = setOffset(target, notify, false))
      return ORV_ERROR(err, getFullName());
    if (ratio < m) {
      thumbLength = m;
      thumbStart = std::clamp(offset + (ratio - m) / 2.0, 0.0, std::max(0.0, 1.0 - m));
    } else {
      thumbLength = ratio;
      thumbStart = offset;
    }
    break;
  }
  case ERatioMode::StartFixed: {
    ratio = std::min(r, 1.0 - offset);
    if (ratio > m) {
      thumbLength = ratio;
      thumbStart = offset;
    } else {
      thumbLength = m;
      if (diff > 0.0)
        thumbStart = std::max(oldThumbStart, offset + ratio - m);
      thumbStart = std::clamp(thumbStart, 0.0, std::max(0.0, 1.0 - m));
    }
    break;
  }
  }
  if (notify) {
    if (CError* err = writeView(view, true, ratio))
      return ORV_ERROR(err, getFullName());
    writeParam(ratioSlot, ratio);
  }
  if (CError* err = showContainer())
    return ORV_ERROR(err, getFullName());
  layoutPieces();
  redrawWithView();
  return nullptr;
}

CError* CScrollerBar::showContainer() {
  CView* container = getParentView();
  if (isResizeable || container == nullptr)
    return nullptr;
  // At once during the bar's first second, so that a window opens settled.
  const bool immediately = getCurrentTime() - initTime < 1.0;
  CError* err = unchanged(ratio, 1.0) ? container->unsetState(CString("shown"), immediately)
                                      : container->setState(CString("shown"), immediately);
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::updateFromView() {
  CView* view = scrolledView.get();
  if (view == nullptr)
    return nullptr;
  double viewOffset = 0.0, viewRatio = 1.0;
  readView(view, viewOffset, viewRatio);
  if (CError* err = setOffset(viewOffset, false, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setRatio(viewRatio, ERatioMode::Centred, false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setOffset(viewOffset, false, true))
    return ORV_ERROR(err, getFullName());
  layoutPieces();
  return nullptr;
}

CError* CScrollerBar::applyParams() {
  CView* view = scrolledView.get();
  CUIParam* offsetParam = getSlotParam(offsetSlot);
  CUIParam* ratioParam = getSlotParam(ratioSlot);
  if (view == nullptr || offsetParam == nullptr || ratioParam == nullptr)
    return nullptr;
  const double o = offsetParam->getNormValue(0, -1)[0], r = ratioParam->getNormValue(0, -1)[0];
  if (CError* err = writeView(view, true, r))
    return ORV_ERROR(err, getFullName());
  if (CError* err = writeView(view, false, o))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateFromView())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::uiParamSlotChanged(const CSlotChange& change) {
  if (change.elementCount != 0)
    return nullptr;
  if (CError* err = applyParams())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::switchSnapshot() {
  CView* view = scrolledView.get();
  if (!isSnapshotsEnabled || view == nullptr)
    return nullptr;
  CSnapshot& current = snapshots[snapshotIndex];
  readView(view, current.offset, current.ratio);
  snapshotIndex = 1 - snapshotIndex;
  const CSnapshot next = snapshots[snapshotIndex];
  // The ratio first: the view clamps an offset to 1 - its current ratio.
  if (CError* err = writeView(view, true, next.ratio))
    return ORV_ERROR(err, getFullName());
  if (CError* err = writeView(view, false, next.offset))
    return ORV_ERROR(err, getFullName());
  if (CError* err = view->fireUpdateScroller())
    return ORV_ERROR(err, getFullName());
  writeParam(offsetSlot, next.offset);
  writeParam(ratioSlot, next.ratio);
  hoverPiece = -1;
  invalidate();
  return nullptr;
}

// ---------------------------------------------------------------- events

CError* CScrollerBar::onChangeRatioBy(CAttrMap& data) {
  if (!isResizeable)
    return nullptr;
  if (CError* err = setRatio(ratio + readEventReal(data, "delta", 0.0), ERatioMode::Centred, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::onScrolledViewChanged() {
  if (scrolledView.get() == nullptr)
    return nullptr;
  if (CError* err = applyParams())
    return ORV_ERROR(err, getFullName());
  queueChanged();
  return nullptr;
}

CError* CScrollerBar::onSwitchSnapshot() {
  if (CError* err = switchSnapshot())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CScrollerBar::onUpdateScroller() {
  if (dragZone >= 0)
    return nullptr;
  if (CError* err = updateFromView())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- drawing

bool CScrollerBar::prepareDraw() {
  setColorState(CString(hoverPiece == kZoneBody ? "Hilite" : ""));
  for (int32_t i = 0; i < 3; ++i)
    (void)prepareImageFrame(pieceImages[i], i, true, true);
  if (isResizeable) {
    setColorState(CString(hoverPiece == kZoneEnd ? "Hover" : ""));
    (void)prepareImageFrame(pieceImages[3], 3, true, true);
    setColorState(CString(hoverPiece == kZoneStart ? "Hover" : ""));
    (void)prepareImageFrame(pieceImages[4], 4, true, true);
  }
  return true;
}

void CScrollerBar::paint(const CPaintContext& context) {
  drawImageFrame(context, pieceImages[0], piecePos[0].x, piecePos[0].y, pieceLayers[0], !isVertical, isVertical);
  for (int32_t i : {1, 2})
    drawImageFrame(context, pieceImages[i], piecePos[i].x, piecePos[i].y, pieceLayers[i]);
  if (isResizeable) {
    for (int32_t i : {3, 4})
      drawImageFrame(context, pieceImages[i], piecePos[i].x, piecePos[i].y, pieceLayers[i]);
  }
  if (isShowRealRange)
    drawDebugArea(context, realRangeLayer);
}

} // namespace orv
