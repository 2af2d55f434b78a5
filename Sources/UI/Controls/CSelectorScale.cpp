#include "UI/Controls/CSelectorScale.h"

#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CSelectorScale::attrScale(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CError* CSelectorScale::attrScale2(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CError* CSelectorScale::attrScaleUsesr(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CError* CSelectorScale::onSelectScale(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CObject* CSelectorScale::create() {
  return CControlCreator<CSelectorScale>::create();
}

void CSelectorScale::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "scale", CSelectorScale, attrScale);
  ORV_BIND_ATTR(info, "scale2", CSelectorScale, attrScale2);
  ORV_BIND_ATTR(info, "scale-usesr", CSelectorScale, attrScaleUsesr);
  ORV_BIND_EVENT_DATA(info, "select-scale", CSelectorScale, onSelectScale);
}

} // namespace orv
