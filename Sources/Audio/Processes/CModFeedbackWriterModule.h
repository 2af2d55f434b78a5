#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of a feedback writer: stores its input in the ring at the
// write position and hands the input buffer itself on.
class CModFeedbackWriterModule : public CAudioModule {
public:
  CModFeedbackWriterModule() noexcept = default;
  ~CModFeedbackWriterModule() override;

  ORV_REALTIME void init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void process() override;

  const CFeedbackDelayWorkspace::CRing* getRing() const noexcept { return ring; }

private:
  CFeedbackDelayWorkspace::CRing* ring = nullptr;
};

} // namespace orv
