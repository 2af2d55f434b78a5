#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tag "audio:modChannelPan": mixes every input channel into a left and a
// right output, each channel panned by slot 0 ("panning", -1 .. 1) of its
// own group. One module for the whole process.
class CModChannelPanDef : public CAudioProcessDefBase {
public:
  CModChannelPanDef() noexcept = default;
  ~CModChannelPanDef() override;

  static CObject* create() { return new CModChannelPanDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModChannelPan (defined in Sources/Audio/Processes/CModChannelPan).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
