#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modDualMono": makes two channels of a single one, puts every
// channel into group 0 and swaps channels 0 and 1 while its slot 0
// ("lr-swap") is on.
class CModDualMonoDef : public CAudioProcessDefBase {
public:
  CModDualMonoDef() noexcept = default;
  ~CModDualMonoDef() override;

  static CObject* create() { return new CModDualMonoDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModDualMono (defined in Sources/Audio/Processes/CModDualMono).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
