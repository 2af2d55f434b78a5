#include "UI/Controls/CFrame.h"

#include <cmath>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Other/CColor.h"

namespace orv {

namespace {

// Per slot (column * 3 + row): the image (from the image-set range start).
constexpr int32_t kPieceImage[CFrame::kSlots] = {6, 1, 4, 3, 8, 0, 7, 2, 5, 3, -1, -1};
// Caption gap on each side, in units.
constexpr double kCaptionGap = 5.0;
// Layouts and fills of less than this many pixels are empty.
constexpr double kMinExtent = 0.1;
constexpr double kOpaque = 0.99;

} // namespace

CFrame::CFrame() noexcept = default;

CFrame::~CFrame() {
  captionTarget.reset();
}

CError* CFrame::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  captionTarget.listenEvent(CString("title-changed"), CString("caption-changed"));
  captionTarget.init(this, emptyString, emptyString, nullptr, CString("path-caption"));
  hasBorders = getAttrBool("has-borders");
  hasCenter = getAttrBool("has-center");
  hasCornersOnly = getAttrBool("has-corners-only");
  isFixedFrame = getAttrBool("is-fixed-frame");
  isIgnoreColorOpacity = getAttrBool("is-ignore-color-opacity");
  isTexturedBackground = getAttrBool("is-textured-background");
  texturedBackgroundOffsetX = getAttrInt("textured-background-offset-x");
  if (isBorderMode() && getPaintLayerCount() < 2 + kSlots)
    for (int32_t& layer : pieceLayers)
      layer = addPaintLayer();
  if (const CString& second = getAttrString("second-layer-color"); !second.isEmpty()) {
    setColorSlotName(0, CString());
    setColorSlotName(1, CString("/", second));
  }
  return nullptr;
}

CError* CFrame::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  needsLayout = true;
  return nullptr;
}

CError* CFrame::onCaptionChanged() {
  needsLayout = true;
  invalidate();
  return nullptr;
}

bool CFrame::isDrawn(int32_t column, int32_t row) const noexcept {
  const bool corner = (column == 0 || column == 2) && (row == 0 || row == 2);
  if (corner)
    return true;
  if (hasCornersOnly || (column == 3 && row != 0))
    return false;
  return column != 1 || row != 1 || isTexturedBackground;
}

void CFrame::getPiecePosition(int32_t column, int32_t row, int32_t& x, int32_t& y) const noexcept {
  x = pieceX[slot(column, row)];
  y = pieceY[slot(column, row)];
}

void CFrame::updatePieceRects() {
  layoutValid = false;
  const CViewRect full = area.getRect();
  const CViewRect& box = isFixedFrame ? area.getVisible() : full;
  const double W = box.width, H = box.height;
  if (W < kMinExtent || H < kMinExtent)
    return;
  int32_t w4 = 0, h4 = 0, w5 = 0, h5 = 0, w6 = 0, h6 = 0, w7 = 0, h7 = 0;
  getImageSetFrameSize(4, true, w4, h4);
  getImageSetFrameSize(5, true, w5, h5);
  getImageSetFrameSize(6, true, w6, h6);
  getImageSetFrameSize(7, true, w7, h7);
  double left = std::max(w6, w4), right = std::max(w5, w7);
  double top = std::max(h6, h7), bottom = std::max(h5, h4);
  if (left + right > W) {
    const double half = (left + right - W) * 0.5;
    left -= half;
    right -= half;
  }
  if (top + bottom > H) {
    const double half = (top + bottom - H) * 0.5;
    top -= half;
    bottom -= half;
  }
  const double widths[3] = {left, W - left - right, right}, xs[3] = {0.0, left, W - right};
  const double heights[3] = {top, H - top - bottom, bottom}, ys[3] = {0.0, top, H - bottom};
  const double dx = isFixedFrame ? box.x - full.x : 0.0, dy = isFixedFrame ? box.y - full.y : 0.0;
  CViewRect rects[kSlots];
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t r = 0; r < 3; ++r)
      if (widths[c] > kMinExtent && heights[r] > kMinExtent)
        rects[slot(c, r)] = CViewRect{xs[c] + dx, ys[r] + dy, widths[c], heights[r]};
  layoutValid = rects[slot(0, 0)].width > 0.0 && rects[slot(0, 0)].height > 0.0;
  // The caption's gap, centred on the top edge between the corners.
  CViewRect& topEdge = rects[slot(1, 0)];
  CView* caption = captionTarget.get();
  if (caption != nullptr && !caption->getAttrString("title").isEmpty()) {
    const double gap = kCaptionGap * getDisplayScale();
    const double captionWidth = caption->getArea().getRect().width;
    const double edge = topEdge.width;
    topEdge.width = edge * 0.5 - captionWidth * 0.5 - gap;
    rects[slot(3, 0)] = CViewRect{topEdge.x + topEdge.width + captionWidth + 2 * gap, topEdge.y, topEdge.width,
                                  topEdge.height};
  }
  for (int32_t s = 0; s < kSlots; ++s)
    if (pieceLayers[s] >= 2)
      setPaintLayerRect(pieceLayers[s], rects[s].x, rects[s].y, rects[s].width, rects[s].height);
}

void CFrame::updatePiecePositions() {
  const int32_t shift = int32_t(std::round(texturedBackgroundOffsetX * getDisplayScale()));
  for (int32_t c = 0; c < kColumns; ++c) {
    for (int32_t r = 0; r < kRows; ++r) {
      const int32_t s = slot(c, r);
      if (!isDrawn(c, r) || pieceLayers[s] < 2)
        continue;
      if (const CViewPaintLayer* layer = getPaintLayer(pieceLayers[s])) {
        pieceX[s] = layer->rect.x;
        pieceY[s] = layer->rect.y;
      }
      getAlignedImageCoords(kPieceImage[s], true, c == 2 ? 1 : -1, r == 2 ? 1 : -1, pieceLayers[s], pieceX[s],
                            pieceY[s]);
      if (c == 1 || c == 3)
        pieceX[s] += shift;
    }
  }
}

bool CFrame::prepareDraw() {
  isOpaque = false;
  centerColor = nullptr;
  if (!isBorderMode()) {
    centerColor = getImageSetBrush(5, centerEntry);
    if (centerColor == nullptr)
      return false;
    isOpaque = centerColor->opacity > kOpaque;
    return true;
  }
  if (needsLayout) {
    needsLayout = false;
    updatePieceRects();
    updatePiecePositions();
  }
  if (!layoutValid)
    return true;
  if (hasCenter && !isTexturedBackground)
    centerColor = getImageSetBrush(5, centerEntry);
  isOpaque = centerColor != nullptr && centerColor->opacity > kOpaque;
  for (int32_t c = 0; c < kColumns; ++c)
    for (int32_t r = 0; r < kRows; ++r)
      if (isDrawn(c, r))
        prepareImageSetFrame(pieceImages[slot(c, r)], kPieceImage[slot(c, r)], true, true, isIgnoreColorOpacity);
  return true;
}

void CFrame::paint(const CPaintContext& context) {
  if (!isBorderMode()) {
    if (centerColor != nullptr)
      fillPaintLayer(context, 1, centerColor, centerEntry);
    return;
  }
  if (!layoutValid)
    return;
  if (centerColor != nullptr)
    fillPaintLayer(context, pieceLayers[slot(1, 1)], centerColor, centerEntry);
  for (int32_t c = 0; c < kColumns; ++c) {
    for (int32_t r = 0; r < kRows; ++r) {
      const int32_t s = slot(c, r);
      if (isDrawn(c, r))
        drawImageFrame(context, pieceImages[s], pieceX[s], pieceY[s], pieceLayers[s], c == 1 || c == 3, r == 1);
    }
  }
}

CObject* CFrame::create() {
  return new CFrame();
}

void CFrame::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_EVENT(info, "caption-changed", CFrame, onCaptionChanged);
}

} // namespace orv
