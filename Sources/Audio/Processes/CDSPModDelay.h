#pragma once

#include <cstdint>

#include "Audio/Processes/CDSPModDelayBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioBufferPool;

// An integer delay whose changes cross-fade from the old tap to the new one
// over transitionLength samples with raised-cosine weights (0.5 + c, 0.5 - c),
// c = 0.5 cos(pi k / N). A change asked for during a fade waits (the latest
// wins) and starts its own fade when the running one ends. Before the first
// block after configuration or reset a change takes effect at once. The
// process node base aligns input latencies with it.
class CDSPModDelay : public CDSPModDelayBase {
public:
  // The output tap and its fade.
  struct CFade {
    int32_t delay = 0;
    int32_t previousDelay = 0;
    // -1: none.
    int32_t pendingDelay = -1;
    bool active = false;
    double weight = 0.5;
    double previousWeight = 0.0;
    double stepFactor = 0.0;
    int32_t remaining = 0;
  };

  CDSPModDelay() noexcept = default;
  ~CDSPModDelay() override;

  // Drops every page and slot; delay 0, no fade, fresh; then sizes the ring.
  // With primeWithFirstSample the first block's first sample fills new pages.
  ORV_REALTIME void configure(CAudioBufferPool* pool, int32_t pageLength, int32_t fadeLength, double fillValue,
                              bool primeWithFirstSample, int32_t minimumCapacity) noexcept;
  // samples >= 0. A fade length below 1 switches at once.
  ORV_REALTIME void setDelay(int32_t samples) noexcept;
  ORV_REALTIME void process(const double* in, double* out, int32_t count) noexcept;
  // Drops every page (the line restarts from the fill value at its delay),
  // ends a fade at once with its pending delay, and is fresh again.
  ORV_REALTIME void reset() noexcept;
  // Sizes the ring for the delay and, during a fade, the old delay.
  ORV_REALTIME void updateCapacity() noexcept;

  int32_t getDelay() const noexcept { return fade.delay; }
  const CFade& getFade() const noexcept { return fade; }

private:
  void startFade() noexcept;
  void advanceCrossfade(int32_t count) noexcept;
  void readPlain(const double* in, double* out, int32_t n) noexcept;
  void readCrossfade(const double* in, double* out, int32_t n) noexcept;

  CFade fade;
};

} // namespace orv
