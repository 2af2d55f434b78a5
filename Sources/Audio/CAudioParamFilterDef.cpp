#include "Audio/CAudioParamFilterDef.h"

#include "Core/CError.h"

namespace orv {

CAudioParamFilterDef::~CAudioParamFilterDef() = default;

CError* CAudioParamFilterDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  getAttrString("src").split(srcNames, ',', true, true);
  if (srcNames.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioParamFilterDef_init_NoSrcParams No source parameters defined.");
  getAttrString("dst").split(dstNames, ',', true, true);
  if (dstNames.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamFilterDef_init_NoDstParams No destination parameters defined.");
  return nullptr;
}

} // namespace orv
