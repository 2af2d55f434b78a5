#pragma once

#include "Audio/CAudioProcessTerminal.h"
#include "Audio/Processes/CModFeedbackWriterModule.h"

namespace orv {

// The terminal of "audio:modFeedbackWriter": one ring writer per channel.
class CModFeedbackWriter : public CAudioProcessTerminal<CModFeedbackWriterModule> {
public:
  CModFeedbackWriter() = default;
  ~CModFeedbackWriter() override;
};

} // namespace orv
