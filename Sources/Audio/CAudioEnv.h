#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Platform/CSpinLock.h"

namespace orv {

// Tag "audio:audio-env": the instance's audio environment. Its spin lock
// guards the exchange of queued parameter changes and the active flag, which
// is set while the plug-in processes (changes are then queued unmerged).
class CAudioEnv : public CObject {
public:
  CAudioEnv() noexcept = default;
  ~CAudioEnv() override;

  static CObject* create() { return new CAudioEnv(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  plat::CSpinLock& getSpinLock() noexcept { return spinLock; }
  // Read under the spin lock.
  bool isActive() const noexcept { return active != 0; }
  // Takes the spin lock.
  void setActive(bool on) noexcept;

private:
  plat::CSpinLock spinLock;
  uint8_t active = 0;
};

} // namespace orv
