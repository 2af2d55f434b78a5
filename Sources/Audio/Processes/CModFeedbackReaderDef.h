#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"
#include "Core/CString.h"

namespace orv {

class CError;

// Tag "audio:modFeedbackReader": the early end of a feedback loop: returns, per channel, what the writers of its ring stored one ring length (512 samples at 44.1 kHz) before. Its own input gives only the layout.
class CModFeedbackReaderDef : public CAudioProcessDefBase {
public:
  CModFeedbackReaderDef() noexcept = default;
  ~CModFeedbackReaderDef() override;

  static CObject* create() { return new CModFeedbackReaderDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;
  // A CModFeedbackReader (defined in Sources/Audio/Processes/CModFeedbackReader).
  CAudioProcessBase* newProcess() const override;

  // The ring's name relative to the process ("id").
  CString id;
};

} // namespace orv
