#include "UI/Controls/CScrollerBar.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CScrollerBar::attrScrollStepSize(CAttrValue& value) {
  double step = 0.0;
  if (!value.getReal(step))
    step = 0.0;
  scrollStepSize = step;
  return nullptr;
}

CError* CScrollerBar::onChangeRatioBy(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CScrollerBar::onScrollStart(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CScrollerBar::onScrollStop() {
  scrolling = false;
  return nullptr;
}

CError* CScrollerBar::onScrollTimer() {
  return nullptr;
}

CError* CScrollerBar::onScrolledViewChanged() {
  return nullptr;
}

CError* CScrollerBar::onSwitchSnapshot() {
  return nullptr;
}

CError* CScrollerBar::onUpdateScroller() {
  return nullptr;
}

CObject* CScrollerBar::create() {
  return CControlCreator<CScrollerBar>::create();
}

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

} // namespace orv
