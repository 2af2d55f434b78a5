#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modGain": scales each channel by slot 0 ("gain", linear), or
// inverts it (slot 2 "phase-invert"), or writes tiny noise instead of it
// (slot 1 "mute"). A gain of 1 hands the input buffer on.
class CModGainDef : public CAudioProcessDefBase {
public:
  CModGainDef() noexcept = default;
  ~CModGainDef() override;

  static CObject* create() { return new CModGainDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModGain (defined in Sources/Audio/Processes/CModGain).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
