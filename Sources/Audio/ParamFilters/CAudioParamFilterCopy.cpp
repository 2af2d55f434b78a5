#include "Audio/ParamFilters/CAudioParamFilterCopy.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CError.h"
#include "Core/CObject.h"

namespace orv {

CAudioParamFilterCopy::~CAudioParamFilterCopy() = default;

CError* CAudioParamFilterCopy::init(CObject* definition, CAudioParamCollector* owner, const CStringArray& srcNames,
                                    const CStringArray& dstNames) {
  if (CError* error = CAudioParamFilter::init(definition, owner, srcNames, dstNames))
    return ORV_ERROR(error);
  groupCount = definition != nullptr ? definition->getAttrInt("group-count") : 0;
  // Group numbers stay below the one that addresses the whole storage.
  if (groupCount <= 0 || groupCount > CAudioParamChange::kMaxGroups) {
    const CString text = definition != nullptr ? definition->getAttrString("group-count") : CString();
    groupCount = 0;
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilterCopy_init_InvalidGroupCount Invalid 'group-count' attribute value '%1' defined.",
                     text);
  }
  return nullptr;
}

void CAudioParamFilterCopy::apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst, int32_t dstCount,
                                  const CAudioParamChange& change, const CAudioParamChangeContext& context) {
  (void)src;
  (void)srcCount;
  (void)dstCount;
  if (change.group != 0 && change.group != CAudioParamChange::kWholeStorage)
    return;
  CAudioParamChange copy = change;
  copy.setFormat(dst[0].info != nullptr ? dst[0].info->getFormat() : dst[0].values->getFormat());
  for (int32_t i = 0; i < groupCount; ++i) {
    copy.group = i == 0 ? change.group : i;
    dst[0].param->setValues(copy, &dst[0].lock, context);
  }
}

} // namespace orv
