#include "Audio/Processes/CModMeterModule.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannel.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/Processes/CModMeterDef.h"
#include "Core/CAttrValue.h"

namespace orv {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool isRate(double fps) noexcept { return std::isfinite(fps) && fps > 0.0; }

} // namespace

CModMeterModule::~CModMeterModule() {
  if (history != nullptr)
    CAudioBufferPool::release(history);
  if (window != nullptr)
    CAudioBufferPool::release(window);
}

void CModMeterModule::regParams() {
  for (int32_t i = 0; i < kSlotCount; ++i)
    regModuleParam(i, slots[i]);
}

// --- placing and preparing

void CModMeterModule::init() {
  prepared = false;
  const auto* def = terminal != nullptr ? dynamic_cast<const CModMeterDef*>(terminal->getDef()) : nullptr;
  fps = def != nullptr ? def->fps : CModMeterDef::kDefaultFps;
  fixedFps = def != nullptr && def->fixedFps;
  isDiff = def != nullptr && def->isDiff;
  isCompression = def != nullptr && def->isCompression;
  isInverted = def != nullptr && def->isInverted;
  const CAudioProcessContext* context = terminal != nullptr ? terminal->getContext() : nullptr;
  env = context != nullptr ? context->env : nullptr;
  collector = context != nullptr ? static_cast<CAudioVizCollector*>(context->vizCollector) : nullptr;
  // The graph's registration made the source on the main thread.
  source = collector != nullptr ? collector->findSource(terminal->getFullName()) : nullptr;
}

void CModMeterModule::prepare() {
  bool remeasure = firstPrepare || !prepared;
  for (ESlot s : {kSlotPeakTime, kSlotRmsTime, kSlotBiasTime, kSlotUseBias, kSlotRelease, kSlotRmsTime2, kSlotRelease2,
                  kSlotUseTime2, kSlotUseEbu})
    remeasure = remeasure || slots[s].changed;
  if (remeasure) {
    bindSecondInput();
    prepared = true;
    outputChannelCount = 0;
    reset();
  }
  if (slots[kSlotGain].changed)
    gain = value(slots[kSlotGain], 1.0);
  if (slots[kSlotPeakGain].changed)
    peakGain = value(slots[kSlotPeakGain], 1.0);
}

void CModMeterModule::bindSecondInput() {
  secondInput = nullptr;
  if (terminal != nullptr)
    terminal->bindSourceLink(this, &secondInput, 1, 1);
  if (secondInput == nullptr)
    secondInput = inputChannelCount >= 2 ? inputRefs[1] : inputRefs[0];
}

void CModMeterModule::reset() {
  if (!prepared)
    return;
  intervalLength = postingInterval(sampleRate, currentFps());
  samplesToNextPost = intervalLength;
  time = env != nullptr ? env->time : 0.0;
  setupStats();
}

double CModMeterModule::currentFps() const noexcept {
  return fixedFps ? fps : env != nullptr ? env->vizRate : CModMeterDef::kDefaultFps;
}

int32_t CModMeterModule::postingInterval(double sampleRate, double fps) noexcept {
  const double rate = isRate(fps) ? fps : CModMeterDef::kDefaultFps;
  int32_t n = CAttrValue::roundToInt(std::clamp(sampleRate / rate, 0.0, double(kMaxInterval)));
  if ((n & 1) != 0)
    ++n;
  return std::max(n, kMinInterval);
}

double CModMeterModule::smoothingStep(double seconds, double sampleRate) noexcept {
  const double c = std::cos(2.0 * kPi / (sampleRate * seconds * 1.362));
  return c - 1.0 + std::sqrt((2.0 - c) * (2.0 - c) - 1.0);
}

bool CModMeterModule::takeBuffer(double*& buffer, int32_t& capacity, int32_t count) noexcept {
  if (buffer != nullptr && capacity >= count)
    return true;
  if (buffer != nullptr)
    CAudioBufferPool::release(buffer);
  buffer = bufferPool != nullptr ? bufferPool->getSamples(count) : nullptr;
  capacity = buffer != nullptr ? CAudioBufferPool::headerOf(buffer)->capacity / 8 : 0;
  return buffer != nullptr;
}

void CModMeterModule::setupStats() {
  const double fs = sampleRate > 0.0 ? sampleRate : 44100.0;
  // Nearest, ties to even: 1102.5 gives 1102 at 44.1 kHz.
  subBlockLength = std::max(int32_t(std::clamp(std::nearbyint(kSubBlockSeconds * fs), 1.0, 1e9)), 1);
  const double peakTime = value(slots[kSlotPeakTime], 1.0);
  historyCount = std::clamp(CAttrValue::roundToInt(peakTime * fs / subBlockLength), 1, kMaxHistory);
  const bool time2 = value(slots[kSlotUseTime2], 0.0) >= 0.5;
  rmsTime = value(slots[time2 ? kSlotRmsTime2 : kSlotRmsTime], 0.15);
  releaseTime = value(slots[time2 ? kSlotRelease2 : kSlotRelease], 0.0);
  biasTime = value(slots[kSlotBiasTime], 1.0);
  useBias = value(slots[kSlotUseBias], 0.0) >= 0.5;
  useEbu = value(slots[kSlotUseEbu], 0.0) >= 0.5;
  if (useEbu) {
    // At least one sample: an rms time of 0 averages nothing.
    windowLength = std::max(CAttrValue::roundToInt(std::min(rmsTime, kMaxWindowSeconds) * fs), 1);
    if (!takeBuffer(window, windowCapacity, windowLength))
      useEbu = false;
  }
  // Without a ring (no memory) the window is the last sub-block alone.
  if (!takeBuffer(history, historyCapacity, kMaxHistory))
    historyCount = 1;
  initialValue = isDiff || isCompression ? 1.0 : 0.0;
  kRms = rmsTime < kMinSmoothTime ? 1.0 : smoothingStep(rmsTime, fs);
  kRelease = releaseTime < kMinSmoothTime ? 1.0 : smoothingStep(releaseTime, fs);
  // A bias time of 0 or less follows at once instead of dividing by zero.
  kBias = biasTime > 0.0 ? smoothingStep(biasTime, fs) : 1.0;
  kernel = isDiff ? kDifference : isCompression ? kCompression : useEbu ? kLoudness : kLevel;

  meanSquare = meanSquare2 = level = bias = initialValue;
  windowExtreme = subBlockExtreme = historyExtreme = initialValue;
  if (history != nullptr)
    std::fill(history, history + historyCount, initialValue);
  extremeLifetime = historyCount;
  historyIndex = historyCount - 1;
  samplesLeftInSubBlock = subBlockLength;
  if (useEbu) {
    kWeighting.setup(fs);
    windowIndex = 0;
    resyncTotal = 0.0;
    windowFill = resyncCountdown = windowLength;
  }
}

// --- blocks

void CModMeterModule::process() {
  if (!prepared)
    return;
  int32_t n = blockFrames;
  runOffset = 0;
  while (n > 0) {
    if (samplesToNextPost > n) {
      runLength = n;
      samplesToNextPost -= n;
      time += n / sampleRate;
      accumulateStats();
      return;
    }
    runLength = samplesToNextPost;
    time += runLength / sampleRate;
    accumulateStats();
    post();
    runOffset += runLength;
    n -= runLength;
    if (!fixedFps)
      intervalLength = postingInterval(sampleRate, currentFps());
    samplesToNextPost = intervalLength;
  }
}

void CModMeterModule::post() noexcept {
  if (collector == nullptr || source == nullptr)
    return;
  CAudioVizData* record = makeVizData();
  if (record == nullptr)
    return;
  record->channel = channel < 0 ? 0 : channel;
  record->group = group;
  record->element = element;
  record->time = time - 0.5 * intervalLength / sampleRate;
  collector->submitData(source, record);
}

CAudioVizData* CModMeterModule::makeVizData() {
  auto* record = new CAudioVizDataMeter();
  if (record == nullptr)
    return nullptr;
  double average = 0.0, peak = 0.0;
  switch (kernel) {
  case kLevel:
    average = std::sqrt(std::fabs(level)) * gain;
    peak = std::sqrt(std::max(subBlockExtreme, windowExtreme)) * gain * peakGain;
    break;
  case kLoudness:
    average = gain * kLoudnessScale * std::sqrt(std::fabs(level / windowLength));
    peak = std::max(subBlockExtreme, windowExtreme) * gain * peakGain;
    break;
  case kDifference:
    if (!useBias) {
      average = std::sqrt((meanSquare + kDiffFloor) / (meanSquare2 + kDiffFloor)) * gain;
      peak = average * peakGain;
      break;
    }
    [[fallthrough]];
  case kCompression:
    average = std::sqrt(std::fabs(level)) * gain;
    peak = std::sqrt(std::min(subBlockExtreme, windowExtreme)) * gain * peakGain;
    break;
  }
  if (isInverted) {
    average = 1.0 / average;
    peak = 1.0 / peak;
  }
  record->averageLevel = average;
  record->peakLevel = peak;
  return record;
}

} // namespace orv
