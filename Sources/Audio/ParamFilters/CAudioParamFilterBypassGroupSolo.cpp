#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSolo.h"

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"

namespace orv {

CAudioParamFilterBypassGroupSolo::~CAudioParamFilterBypassGroupSolo() = default;

void CAudioParamFilterBypassGroupSolo::apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst,
                                             int32_t dstCount, const CAudioParamChange& change,
                                             const CAudioParamChangeContext& context) {
  (void)srcCount;
  (void)dstCount;
  const CAudioParamStorage& solo = *src[0].values;
  double bypass = 1.0;
  for (int32_t g = 0; g < solo.getGroupCount(); ++g) {
    if (solo.getElementCount(g) > 0 && solo.getGroup(g)[0] >= 0.5) {
      bypass = 0.0;
      break;
    }
  }
  CAudioParamChange out;
  out.group = 0;
  out.start = 0;
  out.count = 1;
  out.truncate = true;
  out.source = change.source;
  out.setFormat(dst[0].info != nullptr ? dst[0].info->getFormat() : dst[0].values->getFormat());
  out.values = &bypass;
  out.items = nullptr;
  dst[0].param->setValues(out, &dst[0].lock, context);
}

} // namespace orv
