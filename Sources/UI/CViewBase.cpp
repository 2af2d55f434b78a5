#include "UI/CViewBase.h"

#include <algorithm>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/AttrReaders.h"
#include "UI/CViewAreaGraph.h"
#include "UI/IViewWindowSink.h"

namespace orv {

CViewBase::CViewBase() noexcept : area(this) {}

CViewBase::~CViewBase() = default;

bool CViewBase::isRootView() const noexcept {
  return rootView != nullptr && rootView == this;
}

CError* CViewBase::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err);
  // Every view is a CViewBase.
  auto* above = dynamic_cast<CViewBase*>(getParent());
  if (above == nullptr || getAttrBool("is-root-view")) {
    parentView = nullptr;
    rootView = this;
    areaGraph = makeOwned<CViewAreaGraph>();
  } else {
    parentView = above;
    rootView = above->getRootView();
  }
  effectivelyDisabled = disabled || (parentView != nullptr && parentView->isEffectivelyDisabled());
  if (!ownZIndex)
    zIndex = parentView != nullptr ? parentView->getZIndex() : 0;
  return nullptr;
}

CError* CViewBase::placeArea() {
  if (parentView == nullptr) {
    CViewRect r = area.getRect();
    const double f = getDisplayScale();
    if (area.width.isFixed())
      r.width = CViewArea::resolveSize(area.width, 0.0, 0.0, r.width, area.minWidth, f);
    if (area.height.isFixed())
      r.height = CViewArea::resolveSize(area.height, 0.0, 0.0, r.height, area.minHeight, f);
    area.setRect(r);
  }
  const CViewRect& full = area.getRect();
  const CViewRect bounds = clipBounds();
  const CIntRect oldPixels = area.getPixelRect();
  const bool wasPlaced = area.isPlaced();
  area.place(CViewRect::intersect(full, bounds), CViewRect::intersect(full.widened(area.spread), bounds));
  area.updateScrollRatios();
  const bool moved = !wasPlaced || !(oldPixels == area.getPixelRect());
  if (IViewWindowSink* s = getSink(); s != nullptr && moved)
    s->updateViewRect(this, oldPixels, area.getPixelRect());
  if (CError* err = handleViewAreaUpdate(full, area.getVisible()))
    return ORV_ERROR(err, getFullName());
  if (moved)
    areaMoved();
  CViewAreaGraph* graph = getAreaGraph();
  if (graph != nullptr)
    graph->queueRedraw(&area);
  arrangeChildren();
  for (int32_t i = 0; i < getChildCount(); ++i) {
    auto* child = dynamic_cast<CViewBase*>(getChild(i));
    if (child == nullptr || child->isRootView())
      continue;
    if (graph != nullptr)
      graph->dropChanged(&child->area);
    if (CError* err = child->placeArea())
      return ORV_ERROR(err);
  }
  return nullptr;
}

CViewRect CViewBase::clipBounds() const noexcept {
  if (parentView == nullptr)
    return area.getRect();
  if (area.unclipLevel < 0)
    return rootView->area.getClip();
  const CViewBase* clipper = parentView;
  for (int32_t k = 0; k < area.unclipLevel && clipper != nullptr; ++k)
    clipper = clipper->parentView;
  return (clipper != nullptr ? clipper : rootView)->area.getClip();
}

namespace {

bool isDocked(CViewArea::EPlacement p) noexcept {
  using P = CViewArea::EPlacement;
  return p == P::Left || p == P::Right || p == P::Top || p == P::Bottom || p == P::Full;
}

CViewRect deflate(const CViewRect& r, const CViewBorder& b) noexcept {
  return CViewRect{r.x + b.left, r.y + b.top, std::max(0.0, r.width - b.left - b.right),
                   std::max(0.0, r.height - b.top - b.bottom)};
}

} // namespace

bool CViewBase::measureCompact() noexcept {
  using P = CViewArea::EPlacement;
  const double f = getDisplayScale();
  double w = 0.0, h = 0.0;
  bool docked = false;
  // Backwards: each docked child lives in what its earlier siblings left.
  for (int32_t i = getChildCount() - 1; i >= 0; --i) {
    auto* child = dynamic_cast<CViewBase*>(getChild(i));
    if (child == nullptr || child->isRootView() || !child->area.isShown() || !isDocked(child->area.placement))
      continue;
    docked = true;
    const CViewArea& c = child->area;
    const double cw = CViewArea::resolveSize(c.width.isFixed() ? c.width : CViewArea::CSize{},
                                             0.0, c.measuredWidth, c.measuredWidth, c.minWidth, f) +
                      c.outerBorder.left + c.outerBorder.right;
    const double ch = CViewArea::resolveSize(c.height.isFixed() ? c.height : CViewArea::CSize{},
                                             0.0, c.measuredHeight, c.measuredHeight, c.minHeight, f) +
                      c.outerBorder.top + c.outerBorder.bottom;
    if (c.placement == P::Left || c.placement == P::Right) {
      w += cw;
      h = std::max(h, ch);
    } else if (c.placement == P::Top || c.placement == P::Bottom) {
      h += ch;
      w = std::max(w, cw);
    } else {
      w = std::max(w, cw);
      h = std::max(h, ch);
    }
  }
  if (docked) {
    w += area.innerBorder.left + area.innerBorder.right;
    h += area.innerBorder.top + area.innerBorder.bottom;
  }
  // A compact size the view states wins over its children's.
  if (area.compactWidth > 0.0 || !docked)
    w = area.compactWidth * f;
  if (area.compactHeight > 0.0 || !docked)
    h = area.compactHeight * f;
  const bool changed = w != area.measuredWidth || h != area.measuredHeight;
  area.measuredWidth = w;
  area.measuredHeight = h;
  return changed;
}

void CViewBase::measureSubtree() noexcept {
  for (int32_t i = 0; i < getChildCount(); ++i)
    if (auto* child = dynamic_cast<CViewBase*>(getChild(i)); child != nullptr && !child->isRootView())
      child->measureSubtree();
  measureCompact();
}

CViewArea* CViewBase::remeasure() {
  measureSubtree();
  // A placed view's rectangle comes from its parent's arrangement, and a
  // placed parent whose compact size changed from its own parent's.
  using P = CViewArea::EPlacement;
  CViewBase* top = parentView != nullptr && area.placement != P::None ? parentView : this;
  while (top->parentView != nullptr && top->area.placement != P::None && top->measureCompact())
    top = top->parentView;
  return &top->area;
}

CViewBase* CViewBase::findMatch() const {
  CViewBase* target = findMatchTarget();
  // A cycle of "match" views is broken at its second visit.
  const CViewBase* v = target;
  for (int32_t steps = 0; v != nullptr && v->area.placement == CViewArea::EPlacement::Match; ++steps) {
    if (v == this || steps > 64)
      return nullptr;
    v = v->findMatchTarget();
  }
  return target == this ? nullptr : target;
}

CViewBase* CViewBase::findMatchTarget() const {
  if (placementMatch.isEmpty())
    return nullptr;
  CObject* above = getParent();
  CObject* found = above != nullptr ? above->findChild(placementMatch) : nullptr;
  if (found == nullptr)
    found = findObject(placementMatch);
  return dynamic_cast<CViewBase*>(found);
}

CViewRect CViewBase::placeChild(CViewBase& child, CViewRect& rem, const CViewRect& inner) {
  using P = CViewArea::EPlacement;
  CViewArea& c = child.area;
  const CViewBorder& ob = c.outerBorder;
  const double f = getDisplayScale();
  const double cw = c.measuredWidth, ch = c.measuredHeight;
  const double marginW = ob.left + ob.right, marginH = ob.top + ob.bottom;
  auto sizeW = [&](double basis, double fallback) {
    return CViewArea::resolveSize(c.width, basis, cw, fallback, c.minWidth, f);
  };
  auto sizeH = [&](double basis, double fallback) {
    return CViewArea::resolveSize(c.height, basis, ch, fallback, c.minHeight, f);
  };
  CViewRect r = c.getRect();
  switch (c.placement) {
  case P::None: break;
  case P::Left:
  case P::Right: {
    const double w = sizeW(inner.width, cw);
    const double h = sizeH(inner.height, rem.height - marginH);
    r = CViewRect{c.placement == P::Left ? rem.x + ob.left : rem.x + rem.width - ob.right - w, rem.y + ob.top, w, h};
    const double used = std::min(rem.width, w + marginW);
    if (c.placement == P::Left)
      rem.x += used;
    rem.width -= used;
    break;
  }
  case P::Top:
  case P::Bottom: {
    const double w = sizeW(inner.width, rem.width - marginW);
    const double h = sizeH(inner.height, ch);
    r = CViewRect{rem.x + ob.left, c.placement == P::Top ? rem.y + ob.top : rem.y + rem.height - ob.bottom - h, w, h};
    const double used = std::min(rem.height, h + marginH);
    if (c.placement == P::Top)
      rem.y += used;
    rem.height -= used;
    break;
  }
  case P::Full:
    r = CViewRect{rem.x + ob.left, rem.y + ob.top, sizeW(inner.width, rem.width - marginW),
                  sizeH(inner.height, rem.height - marginH)};
    break;
  case P::Overlay:
  case P::WindowOverlay: {
    const CViewRect base = c.placement == P::Overlay ? inner : rootView->area.getRect();
    r = CViewRect{base.x + ob.left, base.y + ob.top, sizeW(base.width, cw), sizeH(base.height, ch)};
    break;
  }
  case P::Match: {
    const CViewBase* target = child.findMatch();
    if (target == nullptr && !child.matchWarned) {
      child.matchWarned = true;
      CString text("placement-match '");
      text += child.placementMatch;
      text += "' of ";
      text += child.getFullName();
      text += ": no other view to match, placed over its parent";
      log(text);
    }
    const CViewRect base = target != nullptr ? target->area.getRect() : area.getRect();
    r = CViewRect{base.x + ob.left, base.y + ob.top, sizeW(base.width, base.width - marginW),
                  sizeH(base.height, base.height - marginH)};
    break;
  }
  case P::ScrollerH: {
    const double h = sizeH(inner.height, ch);
    r = CViewRect{inner.x, inner.y + inner.height - h, sizeW(inner.width, inner.width), h};
    break;
  }
  case P::ScrollerV: {
    const double w = sizeW(inner.width, cw);
    r = CViewRect{inner.x + inner.width - w, inner.y, w, sizeH(inner.height, inner.height)};
    break;
  }
  }
  return r;
}

CViewRect CViewBase::scrolledContent(const CViewRect& inner) const noexcept {
  if (!area.isScrollable)
    return inner;
  const CViewBorder& b = area.innerBorder;
  const double w = area.contentWidth(), h = area.contentHeight();
  return CViewRect{inner.x - area.offsetX * w, inner.y - area.offsetY * h,
                   std::max(inner.width, w - b.left - b.right), std::max(inner.height, h - b.top - b.bottom)};
}

void CViewBase::shiftByOffsets(CViewRect& r) const noexcept {
  if (area.isScrollable)
    return;
  const double f = getDisplayScale();
  r.x += area.offsetXPercent ? r.width * area.offsetX / 100.0 : area.offsetX * f;
  r.y += area.offsetYPercent ? r.height * area.offsetY / 100.0 : area.offsetY * f;
}

void CViewBase::arrangeChildren() {
  using P = CViewArea::EPlacement;
  const CViewRect inner = deflate(area.getRect(), area.innerBorder);
  // Scrollers stay on the edges; the rest scrolls with the content.
  const CViewRect content = scrolledContent(inner);
  CViewRect remaining = content;
  for (int32_t i = 0; i < getChildCount(); ++i) {
    auto* child = dynamic_cast<CViewBase*>(getChild(i));
    if (child == nullptr || child->isRootView() || !child->area.isShown() || child->area.placement == P::None)
      continue;
    const bool scroller = child->area.placement == P::ScrollerH || child->area.placement == P::ScrollerV;
    CViewRect r = placeChild(*child, remaining, scroller ? inner : content);
    child->shiftByOffsets(r);
    child->area.setRect(r);
  }
}

void CViewBase::queueAreaChanged() {
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->queueChanged(&area);
}

CViewAreaGraph* CViewBase::getAreaGraph() const noexcept {
  return rootView != nullptr ? rootView->areaGraph.get() : nullptr;
}

IViewWindowSink* CViewBase::getSink() const noexcept {
  return rootView != nullptr ? rootView->sink : nullptr;
}

double CViewBase::getCurrentTime() const {
  const IViewWindowSink* s = getSink();
  return s != nullptr ? s->getClock() : 0.0;
}

double CViewBase::getDisplayScale() const noexcept {
  return getScaleRecord().total;
}

const CViewArea::CScale& CViewBase::getScaleRecord() const noexcept {
  return rootView != nullptr ? rootView->area.getScale() : area.getScale();
}

CError* CViewBase::attrIsFocusable(CAttrValue& value) {
  isFocusable = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsScrollable(CAttrValue& value) {
  isScrollable = readAttrBool(value);
  area.isScrollable = isScrollable;
  return nullptr;
}
CError* CViewBase::attrIsDecorative(CAttrValue& value) {
  isDecorative = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsClickThrough(CAttrValue& value) {
  isClickThrough = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsIntercepting(CAttrValue& value) {
  isIntercepting = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsInterceptingAllowChilds(CAttrValue& value) {
  isInterceptingAllowChilds = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsInterceptingHoverOther(CAttrValue& value) {
  isInterceptingHoverOther = readAttrBool(value);
  return nullptr;
}
CError* CViewBase::attrIsDynamic(CAttrValue& value) {
  dynamicFlag = readAttrBool(value);
  return nullptr;
}

void CViewBase::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "is-focusable", CViewBase, attrIsFocusable);
  ORV_BIND_ATTR(info, "is-scrollable", CViewBase, attrIsScrollable);
  ORV_BIND_ATTR(info, "is-decorative", CViewBase, attrIsDecorative);
  ORV_BIND_ATTR(info, "is-click-through", CViewBase, attrIsClickThrough);
  ORV_BIND_ATTR(info, "is-intercepting", CViewBase, attrIsIntercepting);
  ORV_BIND_ATTR(info, "is-intercepting-allow-childs", CViewBase, attrIsInterceptingAllowChilds);
  ORV_BIND_ATTR(info, "is-intercepting-hover-other", CViewBase, attrIsInterceptingHoverOther);
  ORV_BIND_ATTR(info, "is-dynamic", CViewBase, attrIsDynamic);
}

} // namespace orv
