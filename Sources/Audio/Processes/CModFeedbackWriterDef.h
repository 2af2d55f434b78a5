#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"
#include "Core/CString.h"

namespace orv {

class CError;

// Tag "audio:modFeedbackWriter": the late end of a feedback loop: stores each channel into the ring that "id" names (usually "^^modFeedbackReader") and passes the input on unchanged.
class CModFeedbackWriterDef : public CAudioProcessDefBase {
public:
  CModFeedbackWriterDef() noexcept = default;
  ~CModFeedbackWriterDef() override;

  static CObject* create() { return new CModFeedbackWriterDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;
  // A CModFeedbackWriter (defined in Sources/Audio/Processes/CModFeedbackWriter).
  CAudioProcessBase* newProcess() const override;

  // The ring's name relative to the process ("id").
  CString id;
};

} // namespace orv
