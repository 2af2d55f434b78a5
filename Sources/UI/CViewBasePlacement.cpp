#include "UI/CViewBasePlacement.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CViewAreaGraph.h"
#include "UI/IViewWindowSink.h"

namespace orv {

bool CViewBasePlacement::parseBorder(const CString& text, double& left, double& top, double& right,
                                     double& bottom, bool round, bool scaled) {
  CViewBorder border;
  if (CError* err = CViewBorder::parse(text, round, scaled ? getDisplayScale() : 1.0, getFullName(), border)) {
    logAndRelease(err);
    return false;
  }
  left = border.left;
  top = border.top;
  right = border.right;
  bottom = border.bottom;
  return true;
}

CError* CViewBasePlacement::setDisabled(bool value) {
  if (value == disabled)
    return nullptr;
  disabled = value;
  if (value) {
    if (CError* err = onMouseExit())
      return ORV_ERROR(err, getFullName());
  }
  notifyDisabledChanged();
  return nullptr;
}

void CViewBasePlacement::notifyDisabledChanged() {
  effectivelyDisabled = disabled || (parentView != nullptr && parentView->isEffectivelyDisabled());
  invalidate();
  for (int32_t i = 0; i < getChildCount(); ++i)
    if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i)); child != nullptr && !child->isRootView())
      child->notifyDisabledChanged();
}

void CViewBasePlacement::setOpacity(double value) {
  value = std::clamp(value, 0.0, 1.0);
  if (value == opacity)
    return;
  opacity = value;
  invalidate();
}

bool CViewBasePlacement::canRedraw() const noexcept {
  const IViewWindowSink* s = getSink();
  return !isPreparing && area.isShown() && area.isPlaced() && s != nullptr && s->isWindowReady() &&
         getAreaGraph() != nullptr;
}

void CViewBasePlacement::invalidate() {
  if (!canRedraw())
    return;
  preparedPaint = 0;
  wholeDirty = true;
  dirtyRects.clear();
  getAreaGraph()->queueRedraw(&area);
}

void CViewBasePlacement::invalidateRect(double x, double y, double width, double height) {
  if (wholeDirty || width < 1e-5 || height < 1e-5 || !canRedraw())
    return;
  dirtyRects.add(CViewRect{x + area.getRect().x, y + area.getRect().y, width, height});
  getAreaGraph()->queueRedraw(&area);
}

void CViewBasePlacement::clearDirty() noexcept {
  wholeDirty = false;
  dirtyRects.clear();
}

CError* CViewBasePlacement::updateLayout() {
  CViewAreaGraph* graph = getAreaGraph();
  if (graph == nullptr)
    return nullptr;
  if (CError* err = graph->update())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CViewBasePlacement::invalidateArea(const CIntRect& rect, CObject* view) {
  if (!isRootView()) {
    // Every view is a CViewBasePlacement.
    if (rootView != nullptr)
      static_cast<CViewBasePlacement*>(rootView)->invalidateArea(rect, view);
    return;
  }
  if (IViewWindowSink* s = getSink())
    s->dropView(dynamic_cast<CViewBase*>(view), area.getPixelRect());
}

void CViewBasePlacement::queueChanged() {
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->queueChanged(&area);
}

void CViewBasePlacement::queueMeasure() {
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->queueMeasure(&area);
}

CError* CViewBasePlacement::readNumber(CAttrValue& value, double& out, double fallback, const char* name) {
  if (value.isEmpty()) {
    out = fallback;
    return nullptr;
  }
  return readAttrFinite(value, out, name, getFullName());
}

CError* CViewBasePlacement::readBorder(CAttrValue& value, CViewBorder& border) {
  CString text;
  value.getText(text);
  CViewBorder parsed;
  if (parseBorder(text, parsed.left, parsed.top, parsed.right, parsed.bottom, true, true)) {
    border = parsed;
    queueChanged();
  }
  return nullptr;
}

CError* CViewBasePlacement::attrIsDisabled(CAttrValue& value) {
  int32_t v = 0;
  if (!value.getInt(v))
    v = readAttrBool(value) ? 1 : 0;
  return setDisabled(v != 0);
}

CError* CViewBasePlacement::attrIsHidden(CAttrValue& value) {
  const bool hidden = readAttrBool(value);
  if (hidden == !area.isShown())
    return nullptr;
  area.setShown(!hidden);
  visibilityFactor = hidden ? 0.0 : 1.0;
  if (hidden && !dynamicFlag && area.isPlaced())
    invalidateArea(area.getPixelRect(), this);
  queueChanged();
  return nullptr;
}

CError* CViewBasePlacement::attrOpacity(CAttrValue& value) {
  double v = 1.0;
  if (CError* err = readNumber(value, v, 1.0, "opacity"))
    return err;
  setOpacity(v);
  return nullptr;
}

CError* CViewBasePlacement::attrDrawOpacity(CAttrValue& value) {
  double v = 1.0;
  if (CError* err = readNumber(value, v, 1.0, "draw-opacity"))
    return err;
  v = std::max(0.0, v);
  if (v != drawOpacity) {
    drawOpacity = v;
    invalidate();
  }
  return nullptr;
}

CError* CViewBasePlacement::attrZIndex(CAttrValue& value) {
  CString text;
  value.getText(text);
  text = text.trim();
  const int32_t inherited = parentView != nullptr ? parentView->getZIndex() : 0;
  int32_t z = inherited;
  // Plain values stay below every "topmost" one.
  if (text.length() >= 7 && text.mid(0, 7) == "topmost")
    z = kTopmost + std::clamp(text.mid(7).trim().toInt(0), 0, kTopmost - 1);
  else if (!text.isEmpty())
    z = std::clamp(text.toInt(inherited), -(kTopmost - 1), kTopmost - 1);
  ownZIndex = !text.isEmpty();
  setZIndex(z);
  return nullptr;
}

void CViewBasePlacement::setZIndex(int32_t z) {
  if (z == zIndex)
    return;
  zIndex = z;
  queueChanged();
  // Children without a "z-index" of their own stay at their parent's.
  for (int32_t i = 0; i < getChildCount(); ++i)
    if (auto* child = dynamic_cast<CViewBasePlacement*>(getChild(i));
        child != nullptr && !child->isRootView() && !child->ownZIndex && child->parentView == this)
      child->setZIndex(z);
}

CError* CViewBasePlacement::attrOuterBorder(CAttrValue& value) {
  return readBorder(value, area.outerBorder);
}

CError* CViewBasePlacement::attrInnerBorder(CAttrValue& value) {
  return readBorder(value, area.innerBorder);
}

CError* CViewBasePlacement::attrSpread(CAttrValue& value) {
  double v = 0.0;
  if (CError* err = readNumber(value, v, 0.0, "spread"))
    return err;
  area.spread = v * getDisplayScale();
  queueChanged();
  return nullptr;
}

CError* CViewBasePlacement::readLayoutNumber(CAttrValue& value, double& field, double fallback, double low,
                                             double high, const char* name) {
  double v = fallback;
  if (CError* err = readNumber(value, v, fallback, name))
    return err;
  field = std::clamp(v, low, std::max(low, high));
  queueChanged();
  return nullptr;
}

CError* CViewBasePlacement::readCompact(CAttrValue& value, double& field, const char* name) {
  // A caption copies its "width" here: a size that is not a number ("50%",
  // "compact 100%") states no compact size, the content gives it.
  CString text;
  value.getText(text);
  CViewArea::CSize size;
  if (CViewArea::parseSize(text, size) && !size.isFixed()) {
    field = 0.0;
    queueChanged();
    return nullptr;
  }
  return readLayoutNumber(value, field, 0.0, 0.0, kMaxLayoutSize, name);
}

CError* CViewBasePlacement::attrCompactWidth(CAttrValue& value) {
  return readCompact(value, area.compactWidth, "compact-width");
}
CError* CViewBasePlacement::attrCompactHeight(CAttrValue& value) {
  return readCompact(value, area.compactHeight, "compact-height");
}
CError* CViewBasePlacement::readOffset(CAttrValue& value, double& offset, bool& percent, double ratio,
                                       const char* name) {
  CString text;
  value.getText(text);
  double v = 0.0;
  bool p = false;
  if (!text.trim().isEmpty() && !CViewArea::parseOffset(text, v, p))
    return badValue(value, name);
  // A scroll position is a fraction of the content: "50%" is 0.5.
  if (area.isScrollable) {
    if (p)
      v /= 100.0;
    p = false;
    v = std::clamp(v, 0.0, 1.0 - ratio);
  }
  offset = v;
  percent = p;
  queueChanged();
  return nullptr;
}

CError* CViewBasePlacement::attrOffsetX(CAttrValue& value) {
  return readOffset(value, area.offsetX, area.offsetXPercent, area.ratioX, "offset-x");
}
CError* CViewBasePlacement::attrOffsetY(CAttrValue& value) {
  return readOffset(value, area.offsetY, area.offsetYPercent, area.ratioY, "offset-y");
}
CError* CViewBasePlacement::attrRatioX(CAttrValue& value) {
  return readLayoutNumber(value, area.ratioX, 1.0, area.minRatioX, 1.0, "ratio-x");
}
CError* CViewBasePlacement::attrRatioY(CAttrValue& value) {
  return readLayoutNumber(value, area.ratioY, 1.0, area.minRatioY, 1.0, "ratio-y");
}
CError* CViewBasePlacement::attrMinRatioX(CAttrValue& value) {
  if (CError* err = readLayoutNumber(value, area.minRatioX, CViewArea::kMinRatio, CViewArea::kMinRatio, 1.0, "min-ratio-x"))
    return err;
  area.ratioX = std::max(area.ratioX, area.minRatioX);
  return nullptr;
}
CError* CViewBasePlacement::attrMinRatioY(CAttrValue& value) {
  if (CError* err = readLayoutNumber(value, area.minRatioY, CViewArea::kMinRatio, CViewArea::kMinRatio, 1.0, "min-ratio-y"))
    return err;
  area.ratioY = std::max(area.ratioY, area.minRatioY);
  return nullptr;
}

CError* CViewBasePlacement::badValue(CAttrValue& value, const char* name) const {
  CString text;
  value.getText(text);
  return ORV_ERROR(nullptr, getFullName(), "@orvstr_CViewBasePlacement_badValue Invalid value '%1' of '%2'.", text,
                   CString(name));
}

CError* CViewBasePlacement::readSize(CAttrValue& value, CViewArea::CSize& size, const char* name) {
  CString text;
  value.getText(text);
  CViewArea::CSize parsed;
  if (!CViewArea::parseSize(text, parsed))
    return badValue(value, name);
  if (!(parsed == size)) {
    size = parsed;
    queueChanged();
  }
  return nullptr;
}

CError* CViewBasePlacement::attrPlacement(CAttrValue& value) {
  CString text;
  value.getText(text);
  CViewArea::EPlacement p = CViewArea::EPlacement::None;
  if (!CViewArea::parsePlacement(text, p))
    return badValue(value, "placement");
  if (p != area.placement) {
    area.placement = p;
    queueChanged();
  }
  return nullptr;
}

CError* CViewBasePlacement::attrPlacementMatch(CAttrValue& value) {
  value.getText(placementMatch);
  placementMatch = placementMatch.trim();
  queueChanged();
  return nullptr;
}

CError* CViewBasePlacement::attrWidth(CAttrValue& value) {
  return readSize(value, area.width, "width");
}
CError* CViewBasePlacement::attrHeight(CAttrValue& value) {
  return readSize(value, area.height, "height");
}
CError* CViewBasePlacement::attrMinWidth(CAttrValue& value) {
  return readLayoutNumber(value, area.minWidth, 0.0, 0.0, kMaxLayoutSize, "min-width");
}
CError* CViewBasePlacement::attrMinHeight(CAttrValue& value) {
  return readLayoutNumber(value, area.minHeight, 0.0, 0.0, kMaxLayoutSize, "min-height");
}

CError* CViewBasePlacement::attrUnclipLevel(CAttrValue& value) {
  int32_t level = 0;
  if (!value.isEmpty() && !value.getInt(level))
    return badValue(value, "unclip-level");
  area.unclipLevel = std::max(-1, level);
  queueChanged();
  return nullptr;
}

void CViewBasePlacement::registerEvents(CClassInfo* info) {
  CViewBaseState::registerEvents(info);
  ORV_BIND_ATTR(info, "is-disabled", CViewBasePlacement, attrIsDisabled);
  ORV_BIND_ATTR(info, "is-hidden", CViewBasePlacement, attrIsHidden);
  ORV_BIND_ATTR(info, "opacity", CViewBasePlacement, attrOpacity);
  ORV_BIND_ATTR(info, "draw-opacity", CViewBasePlacement, attrDrawOpacity);
  ORV_BIND_ATTR(info, "z-index", CViewBasePlacement, attrZIndex);
  ORV_BIND_ATTR(info, "outer-border", CViewBasePlacement, attrOuterBorder);
  ORV_BIND_ATTR(info, "inner-border", CViewBasePlacement, attrInnerBorder);
  ORV_BIND_ATTR(info, "spread", CViewBasePlacement, attrSpread);
  ORV_BIND_ATTR(info, "compact-width", CViewBasePlacement, attrCompactWidth);
  ORV_BIND_ATTR(info, "compact-height", CViewBasePlacement, attrCompactHeight);
  ORV_BIND_ATTR(info, "offset-x", CViewBasePlacement, attrOffsetX);
  ORV_BIND_ATTR(info, "offset-y", CViewBasePlacement, attrOffsetY);
  ORV_BIND_ATTR(info, "ratio-x", CViewBasePlacement, attrRatioX);
  ORV_BIND_ATTR(info, "ratio-y", CViewBasePlacement, attrRatioY);
  ORV_BIND_ATTR(info, "min-ratio-x", CViewBasePlacement, attrMinRatioX);
  ORV_BIND_ATTR(info, "min-ratio-y", CViewBasePlacement, attrMinRatioY);
  ORV_BIND_ATTR(info, "placement", CViewBasePlacement, attrPlacement);
  ORV_BIND_ATTR(info, "placement-match", CViewBasePlacement, attrPlacementMatch);
  ORV_BIND_ATTR(info, "width", CViewBasePlacement, attrWidth);
  ORV_BIND_ATTR(info, "height", CViewBasePlacement, attrHeight);
  ORV_BIND_ATTR(info, "min-width", CViewBasePlacement, attrMinWidth);
  ORV_BIND_ATTR(info, "min-height", CViewBasePlacement, attrMinHeight);
  ORV_BIND_ATTR(info, "unclip-level", CViewBasePlacement, attrUnclipLevel);
}

} // namespace orv
