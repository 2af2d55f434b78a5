#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

// Tags "audio:modNode" and "audio:modNodeStatic": a process that passes its
// input channels on unchanged. A composite resolves links through an
// "audio:modNode" to its sources and never makes it; "audio:modNodeStatic"
// is an ordinary process.
class CModNodeDef : public CAudioProcessDefBase {
public:
  CModNodeDef() noexcept = default;
  ~CModNodeDef() override;

  static CObject* create() { return new CModNodeDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // A CModNode (defined in Sources/Audio/Processes/CModNode).
  CAudioProcessBase* newProcess() const override;
};

} // namespace orv
