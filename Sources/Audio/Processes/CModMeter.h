#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModMeterModule.h"

namespace orv {

// The terminal of "audio:modMeter": one meter per channel, no audio output.
class CModMeter : public CAudioProcessTerminal<CModMeterModule> {
public:
  CModMeter() = default;
  ~CModMeter() override;
};

} // namespace orv
