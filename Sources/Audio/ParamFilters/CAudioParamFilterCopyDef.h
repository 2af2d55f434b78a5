#pragma once

#include "Audio/CAudioParamFilterDef.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:param-filter-copy": copies group 0 of the source into the first
// "group-count" groups of the destination.
class CAudioParamFilterCopyDef : public CAudioParamFilterDef {
public:
  CAudioParamFilterCopyDef() noexcept = default;
  ~CAudioParamFilterCopyDef() override;

  static CObject* create() { return new CAudioParamFilterCopyDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  CAudioParamFilter* newFilter() const override;
};

} // namespace orv
