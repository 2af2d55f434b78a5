#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModInterpDelayModule.h"

namespace orv {

// The terminal of "audio:modInterpDelay": one gliding delay line per channel.
class CModInterpDelay : public CAudioProcessTerminal<CModInterpDelayModule> {
public:
  CModInterpDelay() = default;
  ~CModInterpDelay() override;
};

} // namespace orv
