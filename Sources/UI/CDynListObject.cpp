#include "UI/CDynListObject.h"

#include "Core/CError.h"

namespace orv {

CError* CDynListObject::notifyUpdated() {
  clearCache();
  if (CError* err = sendEvent(CString("dynamic-list-updated"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
