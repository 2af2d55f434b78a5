#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

class CError;

// Tag "audio:modInterpDelay": delays each channel by slot 0 ("time", seconds)
// plus "time-modifier", gliding over slot 1 ("trans-time") when the time
// changes; slot 2 ("block-size") is the page length of the line. The echo
// lines and their feedback delays are these.
class CModInterpDelayDef : public CAudioProcessDefBase {
public:
  CModInterpDelayDef() noexcept = default;
  ~CModInterpDelayDef() override;

  static CObject* create() { return new CModInterpDelayDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;
  // A CModInterpDelay (defined in Sources/Audio/Processes/CModInterpDelay).
  CAudioProcessBase* newProcess() const override;

  // Seconds added to "time" (0 when absent).
  double timeModifier = 0.0;
};

} // namespace orv
