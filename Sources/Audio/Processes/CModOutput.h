#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

// The graph's final output: after a layout change its input latency becomes
// the environment's latency (what the host reads). process gathers the
// inputs for the shell, which reads port 0 and then calls endBlock.
class CModOutput : public CAudioProcessBase {
public:
  CModOutput() = default;
  ~CModOutput() override;

  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
};

} // namespace orv
