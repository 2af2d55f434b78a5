#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModOscModule.h"

namespace orv {

// The terminal of "audio:modOsc": one sine oscillator per channel.
class CModOsc : public CAudioProcessTerminal<CModOscModule> {
public:
  CModOsc() = default;
  ~CModOsc() override;
};

} // namespace orv
