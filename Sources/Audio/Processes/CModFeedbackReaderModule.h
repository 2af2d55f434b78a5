#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of a feedback reader: its first prepare sizes the ring for
// the rate; each block it copies the ring out from the read position.
class CModFeedbackReaderModule : public CAudioModule {
public:
  CModFeedbackReaderModule() noexcept = default;
  ~CModFeedbackReaderModule() override;

  ORV_REALTIME void init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;

  const CFeedbackDelayWorkspace::CRing* getRing() const noexcept { return ring; }

private:
  CFeedbackDelayWorkspace::CRing* ring = nullptr;
};

} // namespace orv
