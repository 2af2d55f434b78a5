#include "UI/CValueList.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

CError* CValueList::setValues(const CStringArray& list) {
  titles = list;
  values = list;
  if (CError* err = sendEvent(CString("values-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CValueList::create() {
  return new CValueList();
}

void CValueList::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
