#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modBypass": per channel the processed signal (port 0), the dry
// signal (port 1) while slot 0 ("enable") is on, or tiny noise while
// another group is soloed in slot 1 ("group-solo", every group).
class CModBypassDef : public CAudioProcessDefBase {
public:
  CModBypassDef() noexcept = default;
  ~CModBypassDef() override;

  static CObject* create() { return new CModBypassDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModBypass (defined in Sources/Audio/Processes/CModBypass).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
