#pragma once

#include "Platform/CThreadRole.h"

namespace orv {

// The loudness weighting of a meter: a high-pass near 38 Hz followed by a
// high shelf of about +4 dB from 1.5 kHz, both audio-cookbook biquads in
// direct form II. At 48 kHz it matches the published K-weighting to within
// 0.001 dB; the high-pass has unity gain where the published one has
// about +0.04 dB (the meter's reading constant accounts for it).
class CKWeightingFilter {
public:
  // One stage: v0 = in + f1 v1 + f2 v2; out = b0 v0 + b1 v1 + b2 v2.
  struct CStage {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double f1 = 0.0, f2 = 0.0;
    double v1 = 0.0, v2 = 0.0;

    ORV_REALTIME double run(double in) noexcept {
      const double v0 = in + f1 * v1 + f2 * v2;
      const double out = b0 * v0 + b1 * v1 + b2 * v2;
      v2 = v1;
      v1 = v0;
      return out;
    }
  };

  static constexpr double kMinRate = 8000.0;

  // The coefficients for the sample rate (Hz); the states are cleared.
  ORV_REALTIME void setup(double sampleRate) noexcept;
  ORV_REALTIME void clear() noexcept;
  ORV_REALTIME double run(double in) noexcept { return shelf.run(highPass.run(in)); }

  const CStage& getHighPass() const noexcept { return highPass; }
  const CStage& getShelf() const noexcept { return shelf; }

private:
  CStage highPass;
  CStage shelf;
};

} // namespace orv
