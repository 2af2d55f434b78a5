#pragma once

#include "Audio/CAudioParamFilterDef.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:param-filter-bypass-group-solo": 0 as soon as one group of the source is
// soloed, else 1.
class CAudioParamFilterBypassGroupSoloDef : public CAudioParamFilterDef {
public:
  CAudioParamFilterBypassGroupSoloDef() noexcept = default;
  ~CAudioParamFilterBypassGroupSoloDef() override;

  static CObject* create() { return new CAudioParamFilterBypassGroupSoloDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  CAudioParamFilter* newFilter() const override;
};

} // namespace orv
