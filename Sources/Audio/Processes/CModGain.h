#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModGainModule.h"

namespace orv {

// The terminal of "audio:modGain": one gain per channel.
class CModGain : public CAudioProcessTerminal<CModGainModule> {
public:
  CModGain() = default;
  ~CModGain() override;
};

} // namespace orv
