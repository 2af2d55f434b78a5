#pragma once

#include <cstdint>

#include "Audio/Processes/CDSPModDelayBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioBufferPool;

// A delay whose changes glide: the delay in samples runs through a fixed
// cascade of one-pole smoothers tuned to the glide length and is read between
// samples by four-point Catmull-Rom interpolation for transitionLength
// samples; then the plain integer read at the target takes over. The ring
// grows for a longer target before the glide; a reserved ring keeps its
// length. The echo lines and their feedback delays are these.
class CDSPModInterpDelay : public CDSPModDelayBase {
public:
  static constexpr int32_t kCoefficientCount = 7;
  // Stage tunings in cycles per glide length.
  static constexpr double kStageTunings[kCoefficientCount] = {
      0.44381561492100285, 0.6244816139092838,  0.7996277572864281, 1.100581953619033,
      0.15540522593337017, 0.32187821863130595, 1.4207003831259553};

  CDSPModInterpDelay() noexcept = default;
  ~CDSPModInterpDelay() override;

  // Drops every page and slot; delay 1, fresh, not gliding; computes the
  // smoother for glideLength samples. pageLength must be at least 2.
  ORV_REALTIME void setup(CAudioBufferPool* pool, int32_t pageLength, int32_t glideLength, bool primeWithFirstSample,
                          int32_t minimumCapacity) noexcept;
  // samples >= 1: at once while fresh (or with a glide length below 1), else
  // a glide of the full length from the smoother's current state; the delay
  // the line already reads at, with no glide running, changes nothing.
  ORV_REALTIME void setDelay(int32_t samples) noexcept;
  ORV_REALTIME void process(const double* in, double* out, int32_t count) noexcept;
  // Drops every page and ends a glide; the target stays; fresh again.
  ORV_REALTIME void reset() noexcept;

  // The ring a glide from one delay to a longer one needs: the target, the
  // two samples the interpolation reads beyond it and the smoother's
  // overshoot.
  static int32_t glideCapacity(int32_t from, int32_t to) noexcept { return to + 2 + (to - from) / 256 + 1; }

  int32_t getTargetDelay() const noexcept { return targetDelay; }
  bool isGliding() const noexcept { return glideRemaining > 0; }
  int32_t getGlideRemaining() const noexcept { return glideRemaining; }
  // The smoothed delay of the last sample produced while gliding.
  double getSmoothedDelay() const noexcept { return s[3]; }
  const double* getCoefficients() const noexcept { return k; }

  // One smoother step towards x; returns the smoothed delay.
  ORV_REALTIME double stepSmoother(double x) noexcept;

private:
  // The three slots around y(n) while gliding.
  struct CWindow {
    // Ring position of the middle slot's first sample; none yet.
    int64_t start = INT64_MIN / 2;
    const double* pages[3] = {};
  };

  void readInteger(const double* in, double* out, int32_t n) noexcept;
  void readGliding(const double* in, double* out, int32_t n) noexcept;
  // The sample at window index j (-2 .. pageLength) around the middle slot.
  double windowSample(const CWindow& w, int32_t j) const noexcept;
  void resolveWindow(CWindow& w, int64_t p) noexcept;

  int32_t targetDelay = 1;
  double k[kCoefficientCount] = {};
  double s[4] = {};
  int32_t glideRemaining = 0;
  int32_t glideMaxDelay = 0;
};

} // namespace orv
