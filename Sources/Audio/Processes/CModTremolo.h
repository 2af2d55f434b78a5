#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModTremoloModule.h"

namespace orv {

// The terminal of "audio:modTremolo": one tremolo per channel.
class CModTremolo : public CAudioProcessTerminal<CModTremoloModule> {
public:
  CModTremolo() = default;
  ~CModTremolo() override;
};

} // namespace orv
