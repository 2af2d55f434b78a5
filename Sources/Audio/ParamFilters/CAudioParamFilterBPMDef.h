#pragma once

#include "Audio/CAudioParamFilterDef.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:param-filter-bpm": a time from a tempo, a host tempo, the switch
// between them and a multiplier.
class CAudioParamFilterBPMDef : public CAudioParamFilterDef {
public:
  CAudioParamFilterBPMDef() noexcept = default;
  ~CAudioParamFilterBPMDef() override;

  static CObject* create() { return new CAudioParamFilterBPMDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  CAudioParamFilter* newFilter() const override;
};

} // namespace orv
