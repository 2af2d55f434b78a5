#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

class CError;

// Tag "audio:modForceMono": passes on at most two channels of port 0 as
// groups 0 and 1 (or their own groups with "use-input-groups"), or only the
// first while its slot 0 ("enable") is on. This is where the two echo lines
// get a channel each.
class CModForceMonoDef : public CAudioProcessDefBase {
public:
  CModForceMonoDef() noexcept = default;
  ~CModForceMonoDef() override;

  static CObject* create() { return new CModForceMonoDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;
  // A CModForceMono (defined in Sources/Audio/Processes/CModForceMono).
  CAudioProcessBase* newProcess() const override;

  bool useInputGroups = false;
};

} // namespace orv
