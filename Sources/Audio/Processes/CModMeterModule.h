#pragma once

#include <cstdint>

#include "Audio/CAudioVizCollector.h"
#include "Audio/Processes/CKWeightingFilter.h"
#include "Audio/Processes/CModStatsModule.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioEnv;
struct CAudioChannel;

// One channel of "audio:modMeter". Every posting interval (the sample rate
// over the posting rate, made even, at least 32 samples) it hands a meter
// record to the collector, stamped with the middle of the interval on the
// instance's audio time line. The kernels:
// - level: mean square x^2 smoothed over "rms-time", rising at once and
//   falling over "release"; the peak is the largest x^2 or level over the
//   last "peak-time";
// - loudness ("use-ebu128"): the K-weighted mean square over a sliding
//   window of "rms-time", and the sample peak;
// - compression: the same as the level with minima, optionally relative to
//   a slow average of x^2 ("use-bias");
// - difference: the ratio of the mean squares of port 0 and of port 1,
//   optionally over its own slow average.
// The peak window keeps one extreme per 25 ms sub-block in a ring of
// "peak-time" (history), rescanned only when the kept extreme expires.
//
// Everything but regParams runs on the audio thread: its buffers come from
// the instance's pool, its records from the instance's allocator front.
class CModMeterModule : public CModStatsModule {
public:
  enum ESlot : int32_t {
    kSlotPeakTime,
    kSlotRmsTime,
    kSlotGain,
    kSlotBiasTime,
    kSlotUseBias,
    kSlotRelease,
    kSlotPeakGain,
    kSlotRmsTime2,
    kSlotRelease2,
    kSlotUseTime2,
    kSlotUseEbu,
    kSlotCount
  };
  enum EKernel : int32_t { kLevel, kLoudness, kCompression, kDifference };

  static constexpr int32_t kMinInterval = 32;
  // Keeps the even rounding of an interval within int32.
  static constexpr int32_t kMaxInterval = 1 << 30;
  static constexpr double kSubBlockSeconds = 0.025;
  // Below this a time smooths nothing (rms and release times).
  static constexpr double kMinSmoothTime = 0.0001;
  // Keeps both mean squares of the difference meter apart from zero.
  static constexpr double kDiffFloor = 1e-15;
  // The least bias a compression meter divides by.
  static constexpr double kBiasFloor = 1e-30;
  static constexpr double kLoudnessScale = 0.927414538975768;
  // The ring's size: 100 s of sub-blocks, taken whole so that a change of
  // the peak time takes no memory.
  static constexpr int32_t kMaxHistory = 4000;
  // Bounds the loudness window beyond the rms time's range.
  static constexpr double kMaxWindowSeconds = 10.0;

  CModMeterModule() noexcept = default;
  // Gives the history and the loudness window back to the pool.
  ~CModMeterModule() override;

  ORV_REALTIME void init() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void process() override;
  void regParams() override;
  ORV_REALTIME void setupStats() override;
  ORV_REALTIME void accumulateStats() override;
  ORV_REALTIME CAudioVizData* makeVizData() override;

  // round(fs / fps), made even, at least kMinInterval; a rate that is not
  // a positive number counts as 30.
  ORV_REALTIME static int32_t postingInterval(double sampleRate, double fps) noexcept;
  // The one-pole step of a smoother over seconds at the rate.
  ORV_REALTIME static double smoothingStep(double seconds, double sampleRate) noexcept;

  // --- state read by tests
  bool isPrepared() const noexcept { return prepared; }
  EKernel getKernel() const noexcept { return kernel; }
  int32_t getIntervalLength() const noexcept { return intervalLength; }
  int32_t getSamplesToNextPost() const noexcept { return samplesToNextPost; }
  int32_t getSubBlockLength() const noexcept { return subBlockLength; }
  int32_t getHistoryCount() const noexcept { return historyCount; }
  int32_t getWindowLength() const noexcept { return windowLength; }
  int32_t getExtremeLifetime() const noexcept { return extremeLifetime; }
  double getTime() const noexcept { return time; }
  double getLevel() const noexcept { return level; }
  double getWindowExtreme() const noexcept { return windowExtreme; }
  double getGain() const noexcept { return gain; }
  double getPeakGain() const noexcept { return peakGain; }
  const CAudioVizCollector::CSourceEntry* getSource() const noexcept { return source; }
  const CKWeightingFilter& getKWeighting() const noexcept { return kWeighting; }

  CParamSlot slots[kSlotCount];

private:
  // Whether the kernel keeps a peak window.
  bool keepsExtreme() const noexcept { return kernel != kDifference || useBias; }
  ORV_REALTIME double currentFps() const noexcept;
  ORV_REALTIME void bindSecondInput();
  ORV_REALTIME void post() noexcept;
  ORV_REALTIME bool takeBuffer(double*& buffer, int32_t& capacity, int32_t count) noexcept;
  // The kernels over n samples (x or y null: silence).
  ORV_REALTIME void runLevel(const double* x, int32_t n) noexcept;
  ORV_REALTIME void runLoudness(const double* x, int32_t n) noexcept;
  ORV_REALTIME void runCompression(const double* x, int32_t n) noexcept;
  ORV_REALTIME void runDifference(const double* x, const double* y, int32_t n) noexcept;
  // A sub-block's extreme enters the peak window.
  ORV_REALTIME void endSubBlock() noexcept;
  ORV_REALTIME void rescanHistory(bool isMax) noexcept;

  // --- posting
  CAudioEnv* env = nullptr;
  CAudioVizCollector* collector = nullptr;
  CAudioVizCollector::CSourceEntry* source = nullptr;
  double fps = 30.0;
  bool fixedFps = false;
  int32_t intervalLength = kMinInterval;
  int32_t samplesToNextPost = kMinInterval;
  // Seconds on the audio time line at the end of what was measured.
  double time = 0.0;
  bool prepared = false;
  CAudioChannel* const* secondInput = nullptr;
  int32_t runLength = 0;
  int32_t runOffset = 0;

  // --- statistics
  bool isDiff = false;
  bool isCompression = false;
  bool isInverted = false;
  double gain = 1.0;
  double peakGain = 1.0;
  int32_t historyCount = 1;
  int32_t subBlockLength = 1;
  double rmsTime = 0.15;
  double releaseTime = 0.0;
  double biasTime = 1.0;
  bool useBias = false;
  bool useEbu = false;
  EKernel kernel = kLevel;
  double initialValue = 0.0;
  double kRms = 1.0;
  double kRelease = 1.0;
  double kBias = 1.0;
  double meanSquare = 0.0;
  double meanSquare2 = 0.0;
  double level = 0.0;
  double bias = 0.0;
  double windowExtreme = 0.0;
  double subBlockExtreme = 0.0;
  int32_t samplesLeftInSubBlock = 1;
  // historyCount values; the slot at historyIndex holds the oldest.
  double* history = nullptr;
  int32_t historyCapacity = 0;
  double historyExtreme = 0.0;
  // Sub-blocks until historyExtreme leaves the history.
  int32_t extremeLifetime = 0;
  int32_t historyIndex = 0;
  CKWeightingFilter kWeighting;
  // The last windowLength squared weighted samples.
  double* window = nullptr;
  int32_t windowCapacity = 0;
  int32_t windowLength = 1;
  int32_t windowIndex = 0;
  // Samples still to come before the window is full.
  int32_t windowFill = 0;
  int32_t resyncCountdown = 1;
  double resyncTotal = 0.0;
};

} // namespace orv
