#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modOsc": a sine between 0 and 1 per channel, with the period of
// slot 0 ("time", seconds); the module's own input gives only the layout.
// Each echo line's modOsc drives its tremolo.
class CModOscDef : public CAudioProcessDefBase {
public:
  CModOscDef() noexcept = default;
  ~CModOscDef() override;

  static CObject* create() { return new CModOscDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModOsc (defined in Sources/Audio/Processes/CModOsc).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
