#include "Audio/CAudioParamSharedStorage.h"

#include "Audio/CAudioParamCollector.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CError.h"

namespace orv {

CAudioParamSharedStorage::~CAudioParamSharedStorage() = default;

CError* CAudioParamSharedStorage::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  paramName = getAttrString("param");
  if (paramName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamSharedStorage_init_InvalidParamName Invalid parameter name specified.");
  dataName = getAttrString("data-name");
  if (dataName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamSharedStorage_init_InvalidDataName Invalid shared data name specified.");
  const CString& type = getAttrString("storage-type");
  if (type == "local") {
    store = &CAppDataLocal::instance();
  } else if (type == "group") {
    store = &CAppDataGroup::instance();
  } else if (type == "global") {
    store = &CAppDataGlobal::instance();
  } else {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamSharedStorage_init_InvalidStorageType Invalid storage type \"%1\" specified.",
                     type);
  }
  return nullptr;
}

void CAudioParamSharedStorage::addTo(CAudioParamCollector& collector, const CString& fullName) const {
  collector.addSharedStorage(fullName, store, dataName);
}

} // namespace orv
