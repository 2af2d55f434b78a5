#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modOutput": the graph's final output. It publishes the graph's
// latency to the audio environment; the shell reads the output from its
// gathered inputs.
class CModOutputDef : public CAudioProcessDefBase {
public:
  CModOutputDef() noexcept = default;
  ~CModOutputDef() override;

  static CObject* create() { return new CModOutputDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModOutput (defined in Sources/Audio/Processes/CModOutput).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
