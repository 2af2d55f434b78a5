#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModChannelPanModule.h"

namespace orv {

// The terminal of "audio:modChannelPan": one pan module for all channels.
class CModChannelPan : public CAudioProcessTerminal<CModChannelPanModule> {
public:
  CModChannelPan() = default;
  ~CModChannelPan() override;
};

} // namespace orv
