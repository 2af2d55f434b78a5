#include "UI/Controls/CSelectorFPS.h"

#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CSelectorFPS::setActiveButton(int32_t index) {
  (void)index;
  return nullptr;
}

CError* CSelectorFPS::attrValue(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CObject* CSelectorFPS::create() {
  return CControlCreator<CSelectorFPS>::create();
}

void CSelectorFPS::registerEvents(CClassInfo* info) {
  CSelector::registerEvents(info);
  ORV_BIND_ATTR(info, "value", CSelectorFPS, attrValue);
}

} // namespace orv
