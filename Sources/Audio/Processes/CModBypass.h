#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModBypassModule.h"

namespace orv {

// The terminal of "audio:modBypass": one bypass switch per channel.
class CModBypass : public CAudioProcessTerminal<CModBypassModule> {
public:
  CModBypass() = default;
  ~CModBypass() override;
};

} // namespace orv
