// Block processing of the plug-in instance: sub-blocks, events, the data
// exchange with the main thread, host buffers, the flush pass, resume and
// suspend, and the writes that wait for a lock.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioLinkSink.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioPort.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/CPagedTable.h"
#include "Audio/CParamInterfaceBaseConnector.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Platform/CFloatModeScope.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

// One host sample of a bus, as float64 (absent channels read 0).
double readSample(const CAudioBusData& bus, int32_t channel, int64_t index) noexcept {
  if (bus.interleaved) {
    const void* base = bus.channels != nullptr && bus.channelCount > 0 ? bus.channels[0] : nullptr;
    if (base == nullptr || channel >= bus.channelCount)
      return 0.0;
    const int64_t at = index * bus.channelCount + channel;
    return bus.is64Bit ? static_cast<const double*>(base)[at] : double(static_cast<const float*>(base)[at]);
  }
  const void* p = bus.channels != nullptr && channel < bus.channelCount ? bus.channels[channel] : nullptr;
  if (p == nullptr)
    return 0.0;
  return bus.is64Bit ? static_cast<const double*>(p)[index] : double(static_cast<const float*>(p)[index]);
}

// The host channel pointer that channel ch of the bus is written through
// (interleaved: the one buffer), or null.
void* outputBase(const CAudioBusData& bus, int32_t ch) noexcept {
  if (bus.channels == nullptr || ch >= bus.channelCount)
    return nullptr;
  return bus.interleaved ? bus.channels[0] : bus.channels[ch];
}

void writeRun(const CAudioBusData& bus, int32_t ch, int64_t from, const double* in, int32_t n) noexcept {
  void* base = outputBase(bus, ch);
  if (base == nullptr || n <= 0)
    return;
  const int64_t stride = bus.interleaved ? bus.channelCount : 1;
  const int64_t offset = bus.interleaved ? ch : 0;
  if (bus.is64Bit) {
    double* out = static_cast<double*>(base);
    for (int32_t i = 0; i < n; ++i)
      out[(from + i) * stride + offset] = in != nullptr ? in[i] : 0.0;
  } else {
    float* out = static_cast<float*>(base);
    for (int32_t i = 0; i < n; ++i)
      out[(from + i) * stride + offset] = in != nullptr ? float(in[i]) : 0.0f;
  }
}

} // namespace

// --- channels

void CAudioWrapper::setChannelCounts(int32_t in, int32_t sidechain, int32_t out) noexcept {
  if (env == nullptr)
    return;
  const int32_t limit = intChannelCount;
  const int32_t side = std::clamp(useSidechain ? sidechain : 0, 0, limit);
  const int32_t total = std::clamp(in, side, limit);
  const int32_t outputs = std::clamp(out, 0, limit);
  plat::CSpinLockGuard guard(env->getSpinLock());
  if (total == inChannelCount && side == sidechainChannelCount && outputs == outChannelCount)
    return;
  inChannelCount = total;
  sidechainChannelCount = side;
  outChannelCount = outputs;
  isConfigChanged.store(true, std::memory_order_release);
}

void CAudioWrapper::applyChannelConfig() noexcept {
  if (env == nullptr || mainInputSink == nullptr || !isConfigChanged.load(std::memory_order_acquire))
    return;
  int32_t inputs = 0;
  {
    plat::CSpinLockGuard guard(env->getSpinLock());
    if (!isConfigChanged.load(std::memory_order_relaxed))
      return;
    isConfigChanged.store(false, std::memory_order_relaxed);
    inputs = inChannelCount;
    blockInputs = inChannelCount;
    blockSidechain = sidechainChannelCount;
  }
  postNotice(kNoticeChannelCounts);
  CAudioChannelDesc descs[kMaxHostChannels] = {};
  for (int32_t c = 0; c < inputs; ++c)
    descs[c] = CAudioChannelDesc{c, 0, 0};
  CAudioProcessBase::updatePortLayout(mainInputSink, descs, inputs, env->sampleRate);
}

int32_t CAudioWrapper::getSubBlockLimit() const noexcept {
  if (env == nullptr)
    return kMaxSubBlock;
  const int32_t ring = CFeedbackDelayWorkspace::maxBlockFrames(bufferPoolTable, env->sampleRate);
  return std::clamp(ring, 1, kMaxSubBlock);
}

// --- events

void CAudioWrapper::sortEvents(int32_t frames) noexcept {
  events.sort(frames);
  blockPosition = 0;
}

bool CAudioWrapper::applyDueEvents(int32_t& limit) noexcept {
  bool applied = false;
  while (const CAudioEvent* e = events.peek()) {
    if (e->offset > blockPosition) {
      limit = std::min(limit, e->offset - blockPosition);
      break;
    }
    if (e->kind == CAudioEvent::kPlain) {
      applyEvent(*e);
    } else if (e->kind == CAudioEvent::kParam) {
      if (applyParamEvent(*e)) {
        // A newer value applied: an older held-back one is void.
        if (e->index >= 0 && e->index < heldFlags.count() && heldFlags[e->index] != 0) {
          heldFlags[e->index] = 0;
          --heldCount;
        }
      } else {
        holdParamEvent(e->index, e->value);
      }
    }
    events.advance();
    applied = true;
  }
  return applied;
}

int32_t CAudioWrapper::limitToNextEvent(int32_t length) const noexcept {
  for (int32_t i = events.nextIndex(); i < events.count(); ++i)
    if (events.at(i).offset > blockPosition)
      return std::min(length, events.at(i).offset - blockPosition);
  return length;
}

void CAudioWrapper::holdParamEvent(int32_t index, double value) noexcept {
  if (index < 0 || index >= heldFlags.count())
    return;
  heldValues[index] = value;
  if (heldFlags[index] == 0) {
    heldFlags[index] = 1;
    ++heldCount;
  }
}

void CAudioWrapper::retryHeldWrites() noexcept {
  for (uint32_t waiting = heldHostMask; waiting != 0; waiting &= waiting - 1) {
    const int32_t slot = std::countr_zero(waiting);
    if (tryWriteParam(hostParams[slot], heldHostValues[slot]))
      heldHostMask &= ~(1u << slot);
  }
  if (heldCount == 0)
    return;
  for (int32_t i = 0; i < heldFlags.count(); ++i) {
    if (heldFlags[i] == 0)
      continue;
    CAudioEvent retry;
    retry.offset = blockPosition;
    retry.kind = CAudioEvent::kParam;
    retry.index = i;
    retry.value = heldValues[i];
    if (applyParamEvent(retry)) {
      heldFlags[i] = 0;
      --heldCount;
    }
  }
}

void CAudioWrapper::applyEvent(const CAudioEvent&) noexcept {}

bool CAudioWrapper::applyParamEvent(const CAudioEvent& event) noexcept {
  if (extParamList == nullptr || event.index < 0 || event.index >= extParamList->getCount())
    return true;
  return extParamList->getEntry(event.index)->trySetNormalized(event.value);
}

// --- the exchange with the main thread

void CAudioWrapper::exchangeBlockData(bool first, int32_t length) noexcept {
  ++exchangeCount;
  CAudioVizCollector::CClientList* clients = nullptr;
  bool slotSettingsChanged = false;
  if (first) {
    plat::CSpinLockGuard guard(env->getSpinLock());
    env->blockEndTime = env->time + length / env->sampleRate;
    env->vizRate = env->requestedVizRate;
    if (vizCollector != nullptr) {
      clients = vizCollector->takePendingClients();
      slotSettingsChanged = vizCollector->takeSlotSettingsChanged();
    }
  }
  // Takes the environment's lock itself.
  CAudioParamChangeList* changes = processContext.collector->takePending();
  if (first && vizCollector != nullptr)
    vizCollector->collect(clients, slotSettingsChanged);
  if (changes != nullptr) {
    processContext.collector->applyChanges(*changes);
    CAudioParamCollector::releaseList(changes);
  }
}

// --- host buffers

void CAudioWrapper::readInputs(const CAudioBusData& bus, int32_t length, int32_t position, int32_t firstPort,
                               int32_t count) noexcept {
  for (int32_t c = 0; c < count && firstPort + c < CAudioLinkSink::kMaxChannels; ++c) {
    double* buffer = bufferPool->getSamples(std::max(length, 1));
    const bool planar64 = !bus.interleaved && bus.is64Bit;
    const bool planar32 = !bus.interleaved && !bus.is64Bit;
    const void* p = bus.channels != nullptr && c < bus.channelCount ? bus.channels[c] : nullptr;
    if (bus.interleaved ? (bus.channels == nullptr || bus.channels[0] == nullptr || c >= bus.channelCount)
                        : p == nullptr) {
      if (useDenorm)
        inputNoise.generate(buffer, length);
      else
        std::fill(buffer, buffer + length, 0.0);
    } else if (planar64 && useDenorm) {
      inputNoise.addToDouble(static_cast<const double*>(p) + position, buffer, length);
    } else if (planar32 && useDenorm) {
      inputNoise.addToFloat(static_cast<const float*>(p) + position, buffer, length);
    } else if (planar64) {
      std::memcpy(buffer, static_cast<const double*>(p) + position, size_t(length) * sizeof(double));
    } else if (planar32) {
      const float* from = static_cast<const float*>(p) + position;
      for (int32_t i = 0; i < length; ++i)
        buffer[i] = double(from[i]);
    } else {
      for (int32_t i = 0; i < length; ++i)
        buffer[i] = readSample(bus, c, int64_t(position) + i);
      if (bus.interleaved && useDenorm)
        inputNoise.addToDouble(buffer, buffer, length);
    }
    CAudioChannel& channel = mainInputSink->channels[firstPort + c];
    if (channel.buffer != nullptr)
      CAudioBufferPool::release(channel.buffer);
    channel.buffer = buffer;
  }
  mainInputSink->frames = length;
}

void CAudioWrapper::writeOutputs(const CAudioBusData& bus, int32_t length, int32_t position) noexcept {
  const int32_t hostCount = bus.channels != nullptr ? std::clamp(bus.channelCount, 0, kMaxHostChannels) : 0;
  int32_t written[kMaxHostChannels] = {};
  outputModule->process();
  const CAudioPort* port = outputModule->getPort0();
  for (int32_t i = 0; port != nullptr && i < port->channelCount; ++i) {
    const int32_t ch = port->channels[i].channel;
    const double* buffer = port->channelRefs[i] != nullptr ? port->channelRefs[i]->buffer : nullptr;
    if (ch < 0 || ch >= hostCount || buffer == nullptr)
      continue;
    const int32_t n = std::min(length - written[ch], outputModule->getBlockFrames());
    if (n <= 0)
      continue;
    writeRun(bus, ch, int64_t(position) + written[ch], buffer, n);
    written[ch] += n;
  }
  outputModule->endBlock();
  for (int32_t ch = 0; ch < hostCount; ++ch)
    writeRun(bus, ch, int64_t(position) + written[ch], nullptr, length - written[ch]);
}

// --- blocks

void CAudioWrapper::processBlock(const CAudioBlockData& block) noexcept {
  plat::CAudioThreadScope audioThread;
  plat::CFloatModeScope floatModes;
  COrvMemAllocator::CFrontScope front(&allocatorFront);
  processBlockInScope(block);
}

void CAudioWrapper::processBlockInScope(const CAudioBlockData& block) noexcept {
  const int32_t frames = std::max(block.frames, 0);
  if (mainProcess == nullptr || outputModule == nullptr || env == nullptr) {
    const int32_t hostCount = std::clamp(block.output.channelCount, 0, kMaxHostChannels);
    for (int32_t ch = 0; block.output.channels != nullptr && ch < hostCount; ++ch)
      writeRun(block.output, ch, 0, nullptr, frames);
    events.clear();
    return;
  }
  const int32_t latencyBefore = env->latency;
  applyChannelConfig();
  sortEvents(frames);
  if (frames == 0) {
    // The main thread's changes are taken over, then events still apply.
    exchangeBlockData(true, 0);
    retryHeldWrites();
    int32_t none = 0;
    applyDueEvents(none);
  }
  const int32_t limit = frames > 0 ? getSubBlockLimit() : kMaxSubBlock;
  bool first = true;
  for (int32_t position = 0; position < frames;) {
    int32_t length = std::min(frames - position, limit);
    if (first) {
      // What the main thread changed came before this block: it is taken
      // first, so that the block's own values (its tempo, its events at 0)
      // are not overwritten by older ones.
      length = limitToNextEvent(length);
      exchangeBlockData(true, length);
      retryHeldWrites();
      applyDueEvents(length);
    } else {
      retryHeldWrites();
      if (applyDueEvents(length))
        exchangeBlockData(false, length);
    }
    first = false;
    runSubBlock(block, position, length);
    // What the host set before it played has been taken at once; from here
    // on changes fade and glide.
    processContext.setAtRest(false);
    position += length;
  }
  checkLatency(latencyBefore);
  events.clear();
}

void CAudioWrapper::runSubBlock(const CAudioBlockData& block, int32_t position, int32_t length) noexcept {
  const int32_t inputs = blockInputs;
  const int32_t side = blockSidechain;
  onSubBlock(position, length);
  readInputs(block.input, length, position, 0, inputs - side);
  if (side > 0)
    readInputs(block.sidechain, length, position, inputs - side, side);
  mainProcess->process();
  writeOutputs(block.output, length, position);
  blockPosition += length;
  env->time += length / env->sampleRate;
}

void CAudioWrapper::flushProcess() noexcept {
  if (mainProcess == nullptr || outputModule == nullptr || env == nullptr)
    return;
  plat::CAudioThreadScope audioThread;
  plat::CFloatModeScope floatModes;
  COrvMemAllocator::CFrontScope front(&allocatorFront);
  const int32_t latencyBefore = env->latency;
  applyChannelConfig();
  sortEvents(1);
  exchangeBlockData(true, 1);
  retryHeldWrites();
  int32_t one = 1;
  applyDueEvents(one);
  const int32_t inputs = blockInputs;
  for (int32_t c = 0; c < inputs; ++c) {
    double* buffer = bufferPool->getSamples(1);
    buffer[0] = 0.0;
    CAudioChannel& channel = mainInputSink->channels[c];
    if (channel.buffer != nullptr)
      CAudioBufferPool::release(channel.buffer);
    channel.buffer = buffer;
  }
  mainInputSink->frames = 1;
  mainProcess->process();
  outputModule->process();
  outputModule->endBlock();
  env->time += 1.0 / env->sampleRate;
  checkLatency(latencyBefore);
  events.clear();
}

// --- processing state

CAudioWrapper::CWarmSetUp CAudioWrapper::currentSetUp() noexcept {
  plat::CSpinLockGuard guard(env->getSpinLock());
  return CWarmSetUp{env->sampleRate, inChannelCount, sidechainChannelCount, outChannelCount};
}

void CAudioWrapper::resume() {
  if (env == nullptr || mainProcess == nullptr)
    return;
  plat::CFloatModeScope floatModes;
  {
    plat::CSpinLockGuard guard(env->getSpinLock());
    if (env->isActive())
      return;
  }
  env->setActive(true);
  // Application data is read here, never on the audio thread.
  bool ok = false;
  oversamplingLevel = CAppDataGroup::instance().loadString(CString("oversampling-level"), CString("1")).toInt(1, &ok);
  if (!ok)
    oversamplingLevel = 1;
  forceAutoOversampling =
      CAppDataLocal::instance().loadString(CString("force-auto-oversampling"), CString("0")).toBool(false);
  // Once per set-up: the pools, spares and delay pages stay with the
  // instance, so a later resume at the same set-up finds them.
  if (!plat::CThreadRole::isAudioThread() && currentSetUp() != warmSetUp) {
    warmUp();
    warmSetUp = currentSetUp();
    ++warmUpCount;
  }
  postNotice(kNoticeStartViz);
  if (!isVizAlwaysActive)
    postNotice(kNoticeClearClient);
  flushProcess();
  if (!plat::CThreadRole::isAudioThread())
    sendNotices(pendingNotices.exchange(0, std::memory_order_acq_rel));
}

void CAudioWrapper::suspend() {
  if (env == nullptr || mainProcess == nullptr)
    return;
  plat::CFloatModeScope floatModes;
  {
    plat::CSpinLockGuard guard(env->getSpinLock());
    if (!env->isActive())
      return;
  }
  env->setActive(false);
  flushProcess();
  resetGraph();
  if (!isVizAlwaysActive)
    postNotice(kNoticeStopViz);
  if (vizCollector != nullptr)
    vizCollector->clear();
  if (isVizAlwaysActive)
    postNotice(kNoticeClearClient);
  if (!plat::CThreadRole::isAudioThread())
    sendNotices(pendingNotices.exchange(0, std::memory_order_acq_rel));
}

void CAudioWrapper::resetGraph() {
  plat::CAudioThreadScope graphSide;
  COrvMemAllocator::CFrontScope front(&allocatorFront);
  mainProcess->reset();
  outputProcess->reset();
  processContext.setAtRest(true);
}

// --- latency

void CAudioWrapper::checkLatency(int32_t before) noexcept {
  if (env->latency != before)
    onLatencyChanged();
}

void CAudioWrapper::onLatencyChanged() noexcept {
  isLatencyReported.store(false, std::memory_order_release);
  writeHostParam(kHostLatencyChange, 1.0);
  latencyNotice.store(true, std::memory_order_release);
}

void CAudioWrapper::acknowledgeLatency() {
  if (isLatencyReported.exchange(true, std::memory_order_acq_rel))
    return;
  writeHostParam(kHostLatencyChange, 0.0);
}

// --- parameter writes of the shell

void CAudioWrapper::writeHostParam(int32_t slot, double value) noexcept {
  CAudioParam* p = hostParams[slot];
  if (p == nullptr)
    return;
  if (!plat::CThreadRole::isAudioThread()) {
    writeParam(p, value);
    return;
  }
  if (tryWriteParam(p, value)) {
    heldHostMask &= ~(1u << slot);
    return;
  }
  heldHostValues[slot] = value;
  heldHostMask |= 1u << slot;
}

bool CAudioWrapper::tryWriteParam(CAudioParam* param, double value) noexcept {
  if (param == nullptr)
    return true;
  CAudioParam::CLock lock;
  if (!lock.tryAcquire(param))
    return false;
  CAudioParamChange c;
  c.group = 0;
  c.count = 1;
  c.source = this;
  c.setFormat(param->getValues().getFormat());
  c.values = &value;
  c.items = &param->getValues().items;
  CAudioParamChangeContext context;
  context.fromAudio = true;
  param->setValues(c, &lock, context);
  return true;
}

void CAudioWrapper::writeParam(CAudioParam* param, double value) {
  if (param == nullptr)
    return;
  CAudioParam::CLock lock(param, nullptr);
  CAudioParamChange c;
  c.group = 0;
  c.count = 1;
  c.source = this;
  c.setFormat(param->getValues().getFormat());
  c.values = &value;
  c.items = &param->getValues().items;
  param->setValues(c, &lock, CAudioParamChangeContext());
}

// --- the main thread's turn

void CAudioWrapper::postNotice(uint32_t notice) noexcept {
  pendingNotices.fetch_or(notice, std::memory_order_acq_rel);
}

void CAudioWrapper::sendNotices(uint32_t notices) {
  if (interfaceBase == nullptr || notices == 0)
    return;
  if (notices & kNoticeStartViz)
    interfaceBase->sendStartViz(CParamInterfaceBaseConnector::kAllChannels);
  if (notices & kNoticeClearClient)
    interfaceBase->sendClearClient();
  if (notices & kNoticeStopViz)
    interfaceBase->sendStopViz(CParamInterfaceBaseConnector::kAllChannels);
  if (notices & kNoticeChannelCounts)
    interfaceBase->sendIOChannelCounts(CParamInterfaceBaseConnector::kAllChannels);
}

bool CAudioWrapper::hasMainThreadWork() const noexcept {
  if (pendingNotices.load(std::memory_order_acquire) != 0 || processContext.errors.hasLines())
    return true;
  return processContext.collector != nullptr && processContext.collector->hasPendingDeliveries();
}

void CAudioWrapper::runMainThreadTurn() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  // What the audio thread found (a non-finite signal, a failed creation).
  processContext.errors.flush();
  if (processContext.collector == nullptr)
    return;
  processContext.collector->deliverPending();
  const uint32_t notices = pendingNotices.exchange(0, std::memory_order_acq_rel);
  if (notices & kNoticeRouting)
    updateRouting(true, nullptr, nullptr);
  sendNotices(notices & ~uint32_t(kNoticeRouting));
}

} // namespace orv
