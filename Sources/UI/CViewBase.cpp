#include "UI/CViewBase.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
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
  zIndex = parentView != nullptr ? parentView->getZIndex() : 0;
  return nullptr;
}

CError* CViewBase::placeArea() {
  const CViewRect& full = area.getRect();
  const CViewRect bounds = parentView != nullptr ? parentView->area.getClip() : full;
  const CIntRect oldPixels = area.getPixelRect();
  const bool wasPlaced = area.isPlaced();
  area.place(CViewRect::intersect(full, bounds), CViewRect::intersect(full.widened(area.spread), bounds));
  if (IViewWindowSink* s = getSink(); s != nullptr && (!wasPlaced || !(oldPixels == area.getPixelRect())))
    s->updateViewRect(this, oldPixels, area.getPixelRect());
  if (CError* err = handleViewAreaUpdate(full, area.getVisible()))
    return ORV_ERROR(err, getFullName());
  CViewAreaGraph* graph = getAreaGraph();
  if (graph != nullptr)
    graph->queueRedraw(&area);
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
