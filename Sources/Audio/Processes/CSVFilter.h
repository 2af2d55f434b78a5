#pragma once

#include <cstdint>

#include "Platform/CThreadRole.h"

namespace orv {

// A state-variable filter for one channel, run twice per sample (the second
// pass with input 0, so the filter works at twice the sample rate), with a
// cubic soft limit on its band-pass state ("drive"). Modes: 0 high-pass,
// 1 band-pass, 2 low-pass, 3 notch, anything else peak.
//
// The owner calls setup() once with the first values (used at once, no
// fade), then change() whenever a value changes: the output mode switches at
// once, while the coefficients F, Q and D are cross-faded over 15 ms with
// cosine weights. A change during a running fade waits until that fade ends
// (the latest waiting change wins), then fades on from there.
//
// The drive term band − D·band³ grows |band| on every pass once D·band²
// exceeds 2. A band state beyond ±√(2/D) restarts at ±1/√D, where the term
// gives 0, so any finite input leaves the state finite and it decays once
// the input stops. Below kBoundDrive the limit of kBoundDrive holds.
//
// A resonant filter with little drive has no saturation of its own: its
// state grows with its gain at the peak (to about 45 undamped). So the band
// state also bends softly beyond a knee that rises with damping and drive
// (bandKnee), towards 1.5 times the knee: continuous, slope 1 at the knee,
// never above its ceiling. An undamped filter without drive then rings at
// about the knee, and at its default wet gain the echo stays within 4 at
// any feedback. States within both bounds pass unchanged: every signal the
// factory presets' filters (drive 50 % or more) get at three times full
// scale, and a damped filter's without drive at eight times.
//
// Every call may run on the audio thread; nothing here allocates.
class CSVFilter {
public:
  // Filter types as the "type" parameter numbers them.
  enum EMode : int32_t { kHighPass = 0, kBandPass = 1, kLowPass = 2, kNotch = 3, kPeak = 4 };

  // The coefficients of one setting: frequency coefficient, damping, drive.
  struct CCoefficients {
    double F = 0;
    double Q = 0;
    double D = 0;
  };

  // First values: coefficients in use at once, state cleared, no fade; the
  // fade length becomes round(0.015 × sampleRate).
  ORV_REALTIME void setup(double sampleRate, double frequency, double resonance, double drive, double type) noexcept;
  // Later values: stores them and runs setCoefficients.
  ORV_REALTIME void change(double sampleRate, double frequency, double resonance, double drive, double type) noexcept;
  // Selects the output and fades (or queues a fade) to the coefficients of
  // the stored frequency, resonance and drive.
  ORV_REALTIME void setCoefficients(double sampleRate) noexcept;

  // Filters count samples; input and output may be the same buffer.
  ORV_REALTIME void process(const double* input, double* output, int32_t count) noexcept;

  // Clears the state and ends any fade: the coefficients of the last change
  // (a waiting one included) are in use at once.
  ORV_REALTIME void reset() noexcept;

  // F = min(2·sin(π·f / (2·fs)), 0.5).
  static double frequencyCoefficient(double frequency, double sampleRate) noexcept;
  // Q = min(2 − 2·r^(1/4), 2, 2/F − F/2).
  static double dampingCoefficient(double resonance, double F) noexcept;
  // Below this drive (0.1 %) the band state keeps the bound of this one.
  static constexpr double kBoundDrive = 0.001;
  // √(2/D), the largest band state the drive term keeps bounded, for D at
  // least kBoundDrive.
  static double bandLimit(double D) noexcept;
  // kKneeBase + kKneePerDamping·Q + kKneePerDrive·D, where the band state
  // starts to bend (the filter uses the smaller of this and bandLimit).
  static double bandKnee(double D, double Q) noexcept;
  static constexpr double kKneeBase = 0.5;
  static constexpr double kKneePerDamping = 1.5;
  static constexpr double kKneePerDrive = 5.0;
  // The ceiling of the band state as a multiple of its knee.
  static constexpr double kBandCeilingRatio = 1.5;
  // The type parameter rounded half away from zero.
  static int32_t modeOf(double type) noexcept;
  // The largest gain of the filter's response to small signals (where the
  // drive term vanishes) from 0 Hz to half the sample rate, with the
  // coefficients c in mode; infinity when the filter is undamped.
  static double peakGain(const CCoefficients& c, int32_t mode) noexcept;

  int32_t getMode() const noexcept { return mode; }
  const CCoefficients& current() const noexcept { return coef; }
  const CCoefficients& next() const noexcept { return nextCoef; }
  const CCoefficients& pending() const noexcept { return pendingCoef; }
  bool hasPendingCoefficients() const noexcept { return hasPending; }
  int32_t getFadeRemaining() const noexcept { return fadeRemaining; }
  int32_t getFadeLength() const noexcept { return fadeLength; }

private:
  CCoefficients target(double sampleRate) const noexcept;
  void startFade() noexcept;
  void endFade() noexcept;
  // The loops, one per output mode; the fading one steps the weights.
  template <bool Fading>
  void runMode(const double* input, double* output, int32_t count) noexcept;
  template <int32_t Mode>
  void run(const double* input, double* output, int32_t count) noexcept;
  template <int32_t Mode>
  void runFading(const double* input, double* output, int32_t count) noexcept;

  int32_t mode = kHighPass;
  double frequency = 1000;
  double resonance = 1.0;
  double drive = 0.1;
  CCoefficients coef;
  CCoefficients nextCoef;
  CCoefficients pendingCoef;
  bool hasPending = false;
  // Filter state; notch, high-pass and peak are recomputed on every pass.
  double low = 0;
  double band = 0;
  // Cosine fade: c, the c of the sample before, 2·cos(π/N).
  double weight = 0;
  double previousWeight = 0;
  double stepFactor = 0;
  int32_t fadeRemaining = 0;
  int32_t fadeLength = 0;
};

} // namespace orv
