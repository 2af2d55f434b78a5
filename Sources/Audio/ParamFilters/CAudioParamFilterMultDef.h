#pragma once

#include "Audio/CAudioParamFilterDef.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:param-filter-mult": the product of two sources, or their quotient
// with "is-division".
class CAudioParamFilterMultDef : public CAudioParamFilterDef {
public:
  CAudioParamFilterMultDef() noexcept = default;
  ~CAudioParamFilterMultDef() override;

  static CObject* create() { return new CAudioParamFilterMultDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  CAudioParamFilter* newFilter() const override;
};

} // namespace orv
