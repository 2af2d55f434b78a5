#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of a feedback writer: stores its input in the ring at the
// write position and hands the input buffer itself on. What the ring keeps
// passes the soft limit (CSignalGuard), so the loop stays bounded; a
// non-finite block clears the ring and is reported.
class CModFeedbackWriterModule : public CAudioModule {
public:
  CModFeedbackWriterModule() noexcept = default;
  ~CModFeedbackWriterModule() override;

  ORV_REALTIME void init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void process() override;

  const CFeedbackDelayWorkspace::CRing* getRing() const noexcept { return ring; }

private:
  // The block into the ring, limited.
  ORV_REALTIME void store(const double* in) noexcept;

  CFeedbackDelayWorkspace::CRing* ring = nullptr;
  CSignalGuard guard;
};

} // namespace orv
