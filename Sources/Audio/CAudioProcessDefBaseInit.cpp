#include "Audio/CAudioProcessDefBaseInit.h"

#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamSharedStorage.h"
#include "Core/CError.h"

namespace orv {

CAudioProcessDefBaseInit::~CAudioProcessDefBaseInit() = default;

CError* CAudioProcessDefBaseInit::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  for (int32_t i = 0; i < getChildCount(); ++i) {
    CObject* child = getChild(i);
    if (const auto* alloc = dynamic_cast<const CAudioParamAllocDef*>(child)) {
      paramAllocs[alloc->index] = alloc;
    } else if (const auto* remap = dynamic_cast<const CAudioParamRemapDef*>(child)) {
      remaps.add(remap);
    } else if (child->getTag() == "core:object") {
      const CString prefix = CString(".") + child->getShortName();
      for (int32_t j = 0; j < child->getChildCount(); ++j)
        addMember(child->getChild(j), prefix);
    } else {
      addMember(child, emptyString);
    }
  }
  return nullptr;
}

void CAudioProcessDefBaseInit::addMember(CObject* child, const CString& prefix) {
  if (const auto* param = dynamic_cast<const CAudioParamDef*>(child))
    params.add(CParamEntry{param, prefix + "." + param->getShortName()});
  else if (const auto* storage = dynamic_cast<const CAudioParamSharedStorage*>(child))
    sharedStorages.add(CSharedStorageEntry{storage, prefix + "." + storage->paramName});
  else if (auto* filter = dynamic_cast<CAudioParamFilterDef*>(child))
    filters.add(CFilterEntry{filter, prefix});
}

CString CAudioProcessDefBaseInit::resolveName(const CString& name, const CString& base) {
  return CAudioParamRemapDef::resolveName(name, base);
}

} // namespace orv
