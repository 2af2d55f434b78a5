#pragma once

#include "Audio/CAudioProcessBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

// Passes every channel of port 0 on as the output channel of the same index,
// handing the buffers on without copying.
class CModNode : public CAudioProcessBase {
public:
  CModNode() = default;
  ~CModNode() override;

  // Copies port 0's layout to the outputs when the inputs changed.
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
};

} // namespace orv
