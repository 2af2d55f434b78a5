#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModFeedbackReaderModule.h"

namespace orv {

// The terminal of "audio:modFeedbackReader": one ring reader per channel.
class CModFeedbackReader : public CAudioProcessTerminal<CModFeedbackReaderModule> {
public:
  CModFeedbackReader() = default;
  ~CModFeedbackReader() override;
};

} // namespace orv
