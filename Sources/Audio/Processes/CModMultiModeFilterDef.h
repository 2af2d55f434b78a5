#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modMultiModeFilter": a two-pass state-variable filter with drive
// per channel; slot 0 "freq" (Hz), 1 "q", 2 "drive" (fraction), 3 "type"
// (high-pass, band-pass, low-pass, notch, peak). Each echo line's modMMF.
class CModMultiModeFilterDef : public CAudioProcessDefBase {
public:
  CModMultiModeFilterDef() noexcept = default;
  ~CModMultiModeFilterDef() override;

  static CObject* create() { return new CModMultiModeFilterDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModMultiModeFilter (defined in Sources/Audio/Processes/CModMultiModeFilter).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
