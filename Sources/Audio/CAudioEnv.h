#pragma once

#include <cstdint>

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadRole.h"

namespace orv {

// Tag "audio:audio-env": the audio conditions one plug-in instance shares
// (rate, processing flag, graph latency, running time, visualisation rates)
// and the one short spin lock through which the main thread and the audio
// thread hand data to each other. The lock is held only for plain reads,
// writes and pointer swaps. Besides the fields marked below it guards the
// instance's channel counts and configuration flag and the collectors'
// hand-overs.
class CAudioEnv : public CObject {
public:
  CAudioEnv() noexcept = default;
  ~CAudioEnv() override;

  static CObject* create() { return new CAudioEnv(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  ORV_REALTIME plat::CSpinLock& getSpinLock() noexcept { return spinLock; }
  // Read under the spin lock.
  ORV_REALTIME bool isActive() const noexcept { return active != 0; }
  // Takes the spin lock.
  ORV_REALTIME void setActive(bool on) noexcept;

  // Hz. Written under the lock on the main thread; the audio thread reads it
  // without the lock.
  double sampleRate = 44100.0;
  // Samples; the output process publishes it on the audio thread.
  int32_t latency = 0;
  // Seconds of audio processed so far; audio thread only, never reset.
  double time = 0.0;
  // Audio time at the end of the current host block; under the lock.
  double blockEndTime = 0.0;
  // Frames per second in effect for the current host block; meters read it
  // without the lock.
  double vizRate = 30.0;
  // Frames per second the editor asked for last; under the lock.
  double requestedVizRate = 30.0;

private:
  plat::CSpinLock spinLock;
  uint8_t active = 0;
};

} // namespace orv
