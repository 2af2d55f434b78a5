#include "UI/Controls/CReadOut.h"

#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CReadOut::attrElement(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CObject* CReadOut::create() {
  return CControlCreator<CReadOut>::create();
}

void CReadOut::registerEvents(CClassInfo* info) {
  CTextView::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CReadOut, attrElement);
}

} // namespace orv
