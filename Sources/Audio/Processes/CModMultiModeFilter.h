#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModMultiModeFilterModule.h"

namespace orv {

// The terminal of "audio:modMultiModeFilter": one multi-mode filter per channel.
class CModMultiModeFilter : public CAudioProcessTerminal<CModMultiModeFilterModule> {
public:
  CModMultiModeFilter() = default;
  ~CModMultiModeFilter() override;
};

} // namespace orv
