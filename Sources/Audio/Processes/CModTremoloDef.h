#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modTremolo": multiplies each channel by 1 - lfo x (1 - depth),
// the lfo arriving on input port 1 and the depth (linear) in slot 0.
class CModTremoloDef : public CAudioProcessDefBase {
public:
  CModTremoloDef() noexcept = default;
  ~CModTremoloDef() override;

  static CObject* create() { return new CModTremoloDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModTremolo (defined in Sources/Audio/Processes/CModTremolo).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
