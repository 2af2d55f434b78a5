#include "Audio/CAudioProcessBase.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDefBaseInit.h"
#include "Audio/CSampleKernels.h"
#include "Core/CError.h"

namespace orv {

namespace {

constexpr int32_t kLatencyPage = 1024;
constexpr int32_t kTimersPerBlock = 32;
// The codes of "input-combo-mode".
constexpr int32_t kComboAvg = 1;
constexpr int32_t kComboMax = 2;

// Bindings on the audio thread only look parameters up.
bool lookupOnly() noexcept { return plat::CThreadRole::isAudioThread(); }

} // namespace

CAudioProcessBase::CAudioProcessBase() {
  port0 = new CAudioPort(0);
  port0->changeCount = 1;
  ports.add(port0);
}

CAudioProcessBase::~CAudioProcessBase() {
  // References a producer handed over that no block took back.
  endBlock();
  for (CSlot* slot : slots)
    CAudioParamAllocDef::unbindSlot(*slot);
  slots.clear();
  paramFilters.clear();
  for (void* block : timerBlocks)
    COrvMemAllocator::free(block);
  ports.clear();
}

void CAudioProcessBase::setUp(const CString& name, const CAudioProcessDefBase* definition,
                              const CAudioProcessDefBaseInit* params, int32_t combo, bool comp,
                              CAudioProcessContext* processContext, CAudioBufferPool* pool, int32_t paramGroup,
                              int32_t paramElement) noexcept {
  fullName = name;
  def = definition;
  paramDef = params;
  comboMode = combo;
  compInput = comp;
  context = processContext;
  poolTable = processContext != nullptr ? processContext->poolTable : nullptr;
  bufferPool = pool;
  group = paramGroup;
  element = paramElement;
}

// --- connections

CAudioPort* CAudioProcessBase::findPort(int32_t number) const noexcept {
  for (CAudioPort* port : ports)
    if (port->number == number)
      return port;
  return nullptr;
}

CAudioPort* CAudioProcessBase::getPort(int32_t number) {
  if (CAudioPort* port = findPort(number))
    return port;
  auto* port = new CAudioPort(number);
  ports.add(port);
  return port;
}

CAudioPort* CAudioProcessBase::holdPort(int32_t number) {
  CAudioPort* port = getPort(number);
  ++port->holds;
  return port;
}

void CAudioProcessBase::releasePort(int32_t number) noexcept {
  CAudioPort* port = findPort(number);
  if (port == nullptr || port->holds == 0)
    return;
  if (--port->holds == 0 && port != port0 && port->sinks.isEmpty() && port->forwards.isEmpty())
    ++inputChangeCount;
}

CAudioLinkSink* CAudioProcessBase::addOutputSink(int32_t portNumber, int32_t sourcePort) {
  CAudioPort* port = getPort(portNumber);
  auto* sink = new CAudioLinkSink();
  sink->sourcePort = sourcePort;
  sink->changeCount = &inputChangeCount;
  port->sinks.add(sink);
  ++inputChangeCount;
  rebuildInputSinkList();
  return sink;
}

void CAudioProcessBase::removeOutputSink(int32_t portNumber, CAudioLinkSink* sink) {
  if (CAudioPort* port = findPort(portNumber))
    removeSink(port, sink);
}

void CAudioProcessBase::removeSink(CAudioPort* port, CAudioLinkSink* sink) {
  // Drop the records that point into the sink before it goes.
  for (int32_t i = latencyDelays.count() - 1; i >= 0; --i)
    if (sink->latencyDelays.indexOf(latencyDelays[i]) >= 0)
      latencyDelays.removeAt(i);
  for (int32_t i = 0; i < sink->channelCount; ++i)
    if (sink->channels[i].buffer != nullptr)
      CAudioBufferPool::release(sink->channels[i].buffer);
  const int32_t at = port->sinks.indexOf(sink);
  if (at >= 0)
    port->sinks.removeAt(at);
  ++inputChangeCount;
  rebuildInputSinkList();
}

void CAudioProcessBase::connectInput(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort) {
  // A leaf holds one sink per link in a fixed table; more are ignored.
  if (isLeaf && links.count() >= kMaxLinks)
    return;
  links.add(CLink{destination, destinationPort, sourcePort});
  extraRefs = links.count() - 1;
  if (isLeaf) {
    CAudioLinkSink* sink = destination->addOutputSink(destinationPort, sourcePort);
    linkSinks[links.count() - 1] = sink;
    updatePortLayout(sink, outputChannels, outputChannelCount, outputRate);
    rebuildRoutes();
  } else if (children.isEmpty()) {
    forwardPort(0, destination, destinationPort);
  } else {
    for (CAudioProcessBase* child : children)
      child->connectInput(destination, destinationPort, sourcePort);
  }
}

void CAudioProcessBase::disconnectInput(CAudioProcessBase* destination, int32_t destinationPort,
                                        int32_t sourcePort) {
  int32_t at = -1;
  for (int32_t i = 0; i < links.count() && at < 0; ++i)
    if (links[i].destination == destination && links[i].destinationPort == destinationPort &&
        links[i].sourcePort == sourcePort)
      at = i;
  if (at < 0)
    return;
  links.removeAt(at);
  extraRefs = std::max(links.count() - 1, 0);
  if (isLeaf) {
    CAudioLinkSink* sink = linkSinks[at];
    for (int32_t i = at; i + 1 < kMaxLinks; ++i)
      linkSinks[i] = linkSinks[i + 1];
    linkSinks[kMaxLinks - 1] = nullptr;
    rebuildRoutes();
    if (CAudioPort* port = destination->findPort(destinationPort))
      destination->removeSink(port, sink);
  } else if (children.isEmpty()) {
    unforwardPort(0, destination, destinationPort);
  } else {
    for (CAudioProcessBase* child : children)
      child->disconnectInput(destination, destinationPort, sourcePort);
  }
}

void CAudioProcessBase::forwardPort(int32_t portNumber, CAudioProcessBase* target, int32_t targetPort) {
  CAudioPort* port = getPort(portNumber);
  CAudioLinkSink* sink = target->addOutputSink(targetPort, 0);
  port->forwards.add(CAudioPort::CForward{target, targetPort, sink});
  publishPortForwards(port);
  rebuildForwardList();
}

void CAudioProcessBase::unforwardPort(int32_t portNumber, CAudioProcessBase* target, int32_t targetPort) {
  CAudioPort* port = findPort(portNumber);
  if (port == nullptr)
    return;
  for (int32_t i = 0; i < port->forwards.count(); ++i) {
    const CAudioPort::CForward forward = port->forwards[i];
    if (forward.target != target || forward.targetPort != targetPort)
      continue;
    if (CAudioPort* targetPortRecord = target->findPort(targetPort))
      target->removeSink(targetPortRecord, forward.sink);
    port->forwards.removeAt(i);
    if (port != port0 && port->sinks.isEmpty() && port->forwards.isEmpty())
      ++inputChangeCount;
    rebuildForwardList();
    return;
  }
}

void CAudioProcessBase::addOutputProvider(CAudioProcessBase* child) {
  const bool first = children.isEmpty();
  children.add(child);
  for (const CLink& link : links) {
    if (first)
      unforwardPort(0, link.destination, link.destinationPort);
    child->connectInput(link.destination, link.destinationPort, link.sourcePort);
  }
}

void CAudioProcessBase::removeOutputProvider(CAudioProcessBase* child) {
  const int32_t at = children.indexOf(child);
  if (at < 0)
    return;
  for (const CLink& link : links)
    child->disconnectInput(link.destination, link.destinationPort, link.sourcePort);
  children.removeAt(at);
  if (children.isEmpty())
    for (const CLink& link : links)
      forwardPort(0, link.destination, link.destinationPort);
}

void CAudioProcessBase::updatePortLayout(CAudioLinkSink* sink, const CAudioChannelDesc* descs, int32_t count,
                                         double rate) noexcept {
  count = std::clamp(count, 0, CAudioLinkSink::kMaxChannels);
  bool same = rate == sink->sampleRate && count == sink->channelCount;
  for (int32_t i = 0; i < count && same; ++i) {
    const CAudioChannel& c = sink->channels[i];
    same = c.channel == descs[i].code % 16 && c.fourth == descs[i].code / 16 && c.groupId == descs[i].groupId &&
           c.latency == descs[i].latency;
  }
  if (same)
    return;
  ++*sink->changeCount;
  sink->sampleRate = rate;
  sink->channelCount = count;
  std::fill(sink->channelByCode, sink->channelByCode + CAudioLinkSink::kMaxChannels, nullptr);
  for (int32_t i = 0; i < count; ++i) {
    CAudioChannel& c = sink->channels[i];
    const int32_t code = descs[i].code;
    c.channel = code % 16;
    c.fourth = code / 16;
    c.groupId = descs[i].groupId;
    c.latency = descs[i].latency;
    if (code >= 0 && code < CAudioLinkSink::kMaxChannels)
      sink->channelByCode[code] = &c;
  }
}

CAudioChannel* CAudioProcessBase::findInputChannel(int32_t portNumber, int32_t channel,
                                                   int32_t groupId) const noexcept {
  const CAudioPort* port = findPort(portNumber);
  if (port == nullptr)
    return nullptr;
  for (int32_t i = 0; i < port->channelCount; ++i)
    if (port->channels[i].channel == channel && port->channels[i].groupId == groupId)
      return port->channelRefs[i];
  return nullptr;
}

void CAudioProcessBase::rebuildInputSinkList() {
  inputSinks.clear();
  for (CAudioPort* port : ports)
    for (CAudioLinkSink* sink : port->sinks)
      inputSinks.add(sink);
}

void CAudioProcessBase::rebuildForwardList() {
  forwardList.clear();
  for (CAudioPort* port : ports)
    for (const CAudioPort::CForward& forward : port->forwards)
      forwardList.add(CForwardEntry{forward.sink, port});
}

void CAudioProcessBase::publishPortForwards(CAudioPort* port) {
  CAudioChannelDesc descs[CAudioPort::kMaxChannels];
  for (int32_t i = 0; i < port->channelCount; ++i)
    descs[i] = CAudioChannelDesc{port->channels[i].channel, port->channels[i].groupId, port->channels[i].latency};
  for (const CAudioPort::CForward& forward : port->forwards)
    updatePortLayout(forward.sink, descs, port->channelCount, sampleRate);
}

// --- input resolution

void CAudioProcessBase::resolvePort(CAudioPort* port, bool& changed, CAudioChannel** sources,
                                    const int32_t* sourceCounts) {
  const int32_t oldCount = port->channelCount;
  int32_t used = 0;
  for (int32_t number = 0; number < CAudioPort::kMaxChannels; ++number) {
    if (sourceCounts[number] == 0)
      continue;
    CAudioChannel** list = sources + number * kMaxSourcesPerChannel;
    CAudioChannel& slot = port->channels[used];
    if (slot.channel != number || slot.groupId != list[0]->groupId) {
      ++port->changeCount;
      changed = true;
    }
    slot.channel = number;
    slot.groupId = list[0]->groupId;
    slot.fourth = sourceCounts[number];
    if (sourceCounts[number] == 1) {
      port->channelRefs[used] = list[0];
    } else {
      port->channelRefs[used] = &slot;
      mixList.add(CMix{&slot, mixSources.count(), sourceCounts[number]});
      for (int32_t k = 0; k < sourceCounts[number]; ++k)
        mixSources.add(list[k]);
    }
    ++used;
  }
  if (used < oldCount) {
    for (int32_t i = used; i < oldCount; ++i) {
      port->channels[i].channel = -1;
      port->channelRefs[i] = nullptr;
    }
    ++port->changeCount;
    changed = true;
  }
  port->channelCount = used;
}

bool CAudioProcessBase::resolveInputs() {
  inputChangeCount = 0;
  const int32_t oldLatency = inputLatency;
  const double oldRate = sampleRate;
  inputLatency = 0;
  mixList.clear();
  mixSources.clear();
  bool changed = false;
  bool firstSink = true;
  CAudioChannel* sources[CAudioPort::kMaxChannels * kMaxSourcesPerChannel];
  int32_t sourceCounts[CAudioPort::kMaxChannels];
  for (int32_t p = 0; p < ports.count();) {
    CAudioPort* port = ports[p];
    if (port != port0 && port->sinks.isEmpty() && port->forwards.isEmpty() && port->holds == 0) {
      ports.removeAt(p);
      changed = true;
      continue;
    }
    std::fill(sourceCounts, sourceCounts + CAudioPort::kMaxChannels, 0);
    for (CAudioLinkSink* sink : port->sinks) {
      if (firstSink) {
        sampleRate = sink->sampleRate;
        firstSink = false;
      }
      for (int32_t i = 0; i < sink->channelCount; ++i) {
        CAudioChannel& c = sink->channels[i];
        // Channel numbers beyond the port's table are ignored.
        if (c.fourth != sink->sourcePort || c.channel < 0 || c.channel >= CAudioPort::kMaxChannels)
          continue;
        inputLatency = std::max(inputLatency, c.latency);
        int32_t& n = sourceCounts[c.channel];
        if (n < kMaxSourcesPerChannel)
          sources[c.channel * kMaxSourcesPerChannel + n++] = &c;
      }
    }
    resolvePort(port, changed, sources, sourceCounts);
    ++p;
  }
  const bool latencyChanged = inputLatency != oldLatency;
  const bool rateChanged = sampleRate != oldRate;
  bool forwarded = false;
  for (CAudioPort* port : ports) {
    for (int32_t i = 0; i < port->channelCount; ++i)
      port->channels[i].latency = inputLatency;
    if (latencyChanged || rateChanged || port->changeCount > 0) {
      port->changeCount = 0;
      publishPortForwards(port);
      forwarded = true;
    }
  }
  if (forwarded)
    rebuildForwardList();
  updateLatencyDelays(rateChanged);
  inputChannels.clear();
  for (CAudioLinkSink* sink : inputSinks)
    for (int32_t i = 0; i < sink->channelCount; ++i)
      inputChannels.add(&sink->channels[i]);
  return rateChanged || changed || latencyChanged;
}

// --- latency alignment

void CAudioProcessBase::updateLatencyDelays(bool force) {
  latencyDelays.clear();
  const int32_t fade = int32_t(std::round(0.015 * sampleRate));
  for (CAudioPort* port : ports) {
    for (CAudioLinkSink* sink : port->sinks) {
      int32_t l = 0;
      for (int32_t i = 0; i < sink->channelCount; ++i) {
        CAudioChannel& c = sink->channels[i];
        if (c.fourth != sink->sourcePort || c.latency == inputLatency || c.channel < 0 ||
            c.channel >= CAudioPort::kMaxChannels)
          continue;
        CAudioLatencyDelay* record = l < sink->latencyDelays.count() ? sink->latencyDelays[l] : nullptr;
        if (record == nullptr || force) {
          auto* made = new CAudioLatencyDelay();
          made->delay.configure(bufferPool, kLatencyPage, fade, 0.0, compInput, fade);
          if (record != nullptr) {
            delete record;
            sink->latencyDelays[l] = made;
          } else {
            sink->latencyDelays.add(made);
          }
          record = made;
        } else if (record->channel != c.channel || record->groupId != c.groupId) {
          record->delay.reset();
        }
        record->channel = c.channel;
        record->groupId = c.groupId;
        record->source = &c;
        record->delay.setDelay(inputLatency - c.latency);
        latencyDelays.add(record);
        ++l;
      }
      while (sink->latencyDelays.count() > l)
        sink->latencyDelays.removeAt(sink->latencyDelays.count() - 1);
    }
  }
}

void CAudioProcessBase::applyLatencyDelay(CAudioLatencyDelay* record) noexcept {
  double* b = record->source->buffer;
  if (b == nullptr || blockFrames <= 0)
    return;
  if (CAudioBufferPool::headerOf(b)->refCount == 1) {
    record->delay.process(b, b, blockFrames);
    return;
  }
  // A shared buffer is never changed in place.
  double* n = bufferPool->getSamples(blockFrames);
  record->delay.process(b, n, blockFrames);
  CAudioBufferPool::release(b);
  record->source->buffer = n;
}

void CAudioProcessBase::combine(const CMix& mix) noexcept {
  using K = CSampleKernels;
  const int32_t n = blockFrames;
  const bool maximum = comboMode == kComboMax;
  // Passes over up to four buffers: three sources wait; a fourth makes a
  // buffer of all four, which waits in place 0 for the next ones.
  const double* held[3] = {};
  int32_t count = 0;
  double* made = nullptr;
  for (int32_t k = 0; k < mix.count; ++k) {
    const double* in = mixSources[mix.first + k]->buffer;
    if (in == nullptr)
      continue;
    if (count < 3) {
      held[count++] = in;
      continue;
    }
    double* out = made != nullptr ? made : bufferPool->getSamples(std::max(n, 1));
    if (maximum)
      K::max(out, held[0], held[1], held[2], in, n);
    else
      K::add(out, held[0], held[1], held[2], in, n);
    made = out;
    held[0] = made;
    count = 1;
  }
  // The last pass writes into the buffer made here when there is one.
  double* out = made != nullptr ? made : bufferPool->getSamples(std::max(n, 1));
  if (comboMode == kComboAvg) {
    const double scale = 1.0 / double(mix.count);
    if (count == 0)
      K::clear(out, n);
    else if (count == 1)
      K::scale(out, held[0], scale, n);
    else if (count == 2)
      K::addScaled(out, held[0], held[1], scale, n);
    else
      K::addScaled(out, held[0], held[1], held[2], scale, n);
  } else if (count == 0) {
    K::clear(out, n);
  } else if (count == 1) {
    if (out != held[0])
      K::copy(out, held[0], n);
  } else if (count == 2) {
    if (maximum)
      K::max(out, held[0], held[1], n);
    else
      K::add(out, held[0], held[1], n);
  } else if (maximum) {
    K::max(out, held[0], held[1], held[2], n);
  } else {
    K::add(out, held[0], held[1], held[2], n);
  }
  mix.target->buffer = out;
}

// --- per block

void CAudioProcessBase::gatherChanges() {
  if (inputChangeCount > 0 && resolveInputs()) {
    layoutChanged = true;
    fullUpdate = true;
    runPreparePass();
  } else if (prepareNeeded != 0) {
    runPreparePass();
  }
  for (CAudioLatencyDelay* record : latencyDelays)
    applyLatencyDelay(record);
  for (const CMix& mix : mixList)
    combine(mix);
  for (const CForwardEntry& entry : forwardList) {
    CAudioPort* port = entry.port;
    for (int32_t i = 0; i < port->channelCount; ++i) {
      double* buffer = port->channelRefs[i] != nullptr ? port->channelRefs[i]->buffer : nullptr;
      CAudioChannel* to = entry.sink->channelByCode[port->channels[i].channel];
      if (buffer == nullptr || to == nullptr)
        continue;
      CAudioBufferPool::addRef(buffer);
      handOver(to, buffer);
    }
    entry.sink->frames = blockFrames;
  }
}

void CAudioProcessBase::endBlockAfterChanges() noexcept {
  for (const CMix& mix : mixList) {
    if (mix.target->buffer != nullptr)
      CAudioBufferPool::release(mix.target->buffer);
    mix.target->buffer = nullptr;
  }
  for (CAudioLinkSink* sink : inputSinks) {
    for (int32_t i = 0; i < sink->channelCount; ++i) {
      if (sink->channels[i].buffer != nullptr)
        CAudioBufferPool::release(sink->channels[i].buffer);
      sink->channels[i].buffer = nullptr;
    }
  }
}

// --- outputs

void CAudioProcessBase::setOutputLayout(const CAudioChannelDesc* descs, int32_t count, double rate) noexcept {
  outputChannelCount = std::clamp(count, 0, kMaxOutputs);
  for (int32_t i = 0; i < outputChannelCount; ++i)
    outputChannels[i] = descs[i];
  outputRate = rate;
  for (int32_t j = 0; j < links.count(); ++j)
    if (linkSinks[j] != nullptr)
      updatePortLayout(linkSinks[j], outputChannels, outputChannelCount, outputRate);
  rebuildRoutes();
}

void CAudioProcessBase::rebuildRoutes() noexcept {
  routes.clear();
  for (int32_t i = 0; i < outputChannelCount; ++i) {
    routeFirst[i] = int16_t(routes.count());
    const int32_t code = outputChannels[i].code;
    if (code < 0 || code >= CAudioLinkSink::kMaxChannels)
      continue;
    for (int32_t j = 0; j < links.count() && j < kMaxLinks; ++j) {
      CAudioLinkSink* sink = linkSinks[j];
      if (CAudioChannel* to = sink != nullptr ? sink->channelByCode[code] : nullptr)
        routes.add(CRoute{to, sink});
    }
  }
  routeFirst[outputChannelCount] = int16_t(routes.count());
}

// --- prepare pass and timers

void CAudioProcessBase::runPreparePass() {
  if (fullUpdate)
    for (CSlot* slot : slots)
      slot->mask = 0xFFFFFFFFu;
  stepTimers();
  prepare();
  if (fullUpdate) {
    fullUpdate = false;
    for (CSlot* slot : slots)
      if (slot->subscriber == nullptr)
        slot->mask = 0;
  }
  for (CSlot* slot : slots)
    slot->mask = 0;
  layoutChanged = false;
  prepareNeeded = timers != nullptr || prepareAgain ? 1 : 0;
  prepareAgain = false;
}

bool CAudioProcessBase::beginLookups() noexcept {
  CAudioParamCollector* collector = context != nullptr ? context->collector : nullptr;
  if (collector == nullptr)
    return true;
  if (!plat::CThreadRole::isAudioThread()) {
    collector->lockLookups();
    return true;
  }
  if (collector->tryLockLookups())
    return true;
  prepareAgain = true;
  return false;
}

void CAudioProcessBase::endLookups() noexcept {
  if (CAudioParamCollector* collector = context != nullptr ? context->collector : nullptr)
    collector->unlockLookups();
}

void CAudioProcessBase::stepTimers() noexcept {
  const double step = sampleRate > 0 ? double(blockFrames) / sampleRate : 0.0;
  CTimer** at = &timers;
  while (*at != nullptr) {
    CTimer* t = *at;
    if (t->remaining <= 0) {
      *t->flag = 1;
      *at = t->next;
      t->next = freeTimers;
      freeTimers = t;
      continue;
    }
    t->remaining -= step;
    at = &t->next;
  }
}

void CAudioProcessBase::addTimer(double seconds, uint8_t* flag) {
  if (freeTimers == nullptr) {
    auto* block = static_cast<CTimer*>(COrvMemAllocator::allocate(sizeof(CTimer) * kTimersPerBlock));
    timerBlocks.add(block);
    for (int32_t i = 0; i < kTimersPerBlock; ++i) {
      block[i] = CTimer();
      block[i].next = freeTimers;
      freeTimers = &block[i];
    }
  }
  CTimer* t = freeTimers;
  freeTimers = t->next;
  t->remaining = seconds;
  t->flag = flag;
  t->next = nullptr;
  CTimer** tail = &timers;
  while (*tail != nullptr)
    tail = &(*tail)->next;
  *tail = t;
  prepareNeeded = 1;
}

void CAudioProcessBase::cancelTimers() noexcept {
  while (timers != nullptr) {
    CTimer* t = timers;
    timers = t->next;
    t->next = freeTimers;
    freeTimers = t;
  }
}

// --- reset and disconnecting

void CAudioProcessBase::reset() {
  for (CAudioLatencyDelay* record : latencyDelays)
    record->delay.reset();
}

void CAudioProcessBase::disconnectAll() {
  while (!links.isEmpty())
    disconnectInput(links[0].destination, links[0].destinationPort, links[0].sourcePort);
  children.clear();
  for (CAudioPort* port : ports) {
    for (const CAudioPort::CForward& forward : port->forwards)
      if (CAudioPort* targetPort = forward.target->findPort(forward.targetPort))
        forward.target->removeSink(targetPort, forward.sink);
    port->forwards.clear();
  }
  rebuildForwardList();
}

// --- parameters

CAudioProcessBase::CSlot* CAudioProcessBase::newSlot() {
  auto* slot = orvNew<CSlot>();
  slot->values = &CAudioParamAllocDef::emptyStorage();
  slots.add(slot);
  return slot;
}

const CAudioProcessBase::CSlot* CAudioProcessBase::bindParam(int32_t index) {
  static const CSlot kUnallocated = [] {
    CSlot s;
    s.values = &CAudioParamAllocDef::emptyStorage();
    return s;
  }();
  const auto* node = paramDef != nullptr ? paramDef->paramAllocs.find(index) : nullptr;
  if (node == nullptr)
    return &kUnallocated;
  return bindParamAlloc(node->value);
}

const CAudioProcessBase::CSlot* CAudioProcessBase::bindParamAlloc(const CAudioParamAllocDef* alloc, bool everyGroup) {
  CSlot* slot = newSlot();
  if (context == nullptr || context->collector == nullptr)
    return slot;
  alloc->bindSlot(*slot, *context->collector, fullName, paramDef, everyGroup ? -1 : group, element, &prepareNeeded,
                  lookupOnly());
  return slot;
}

const CAudioProcessBase::CSlot* CAudioProcessBase::bindParamByName(const CString& name, bool allGroups,
                                                                   bool allElements) {
  CSlot* slot = newSlot();
  if (context == nullptr || context->collector == nullptr)
    return slot;
  CAudioParamCollector& collector = *context->collector;
  CAudioParam* param = lookupOnly() ? collector.findParamRemapped(name) : collector.getParamRemapped(name);
  if (param == nullptr)
    return slot;
  slot->useAllGroups = allGroups;
  slot->param = param;
  slot->subscriber = param->subscribe(&slot->values, &prepareNeeded, &slot->mask, allGroups ? -1 : group,
                                      allElements ? -1 : element);
  return slot;
}

double CAudioProcessBase::slotValue(const CSlot* slot) const noexcept {
  if (slot == nullptr || slot->values == nullptr)
    return 0.0;
  const CAudioParamStorage& s = *slot->values;
  const int32_t g = s.isSingleGroup ? 0 : group;
  if (s.getElementCount(g) > 0)
    return s.getGroup(g)[0];
  const double* d = s.getDefaultElement(0);
  return d != nullptr ? *d : 0.0;
}

CError* CAudioProcessBase::addParamFilter(CAudioParamFilterDef* filterDef, const CString& prefix,
                                          const CObject* processDef) {
  (void)processDef;
  return addParamFilterAt(filterDef, fullName + prefix);
}

CError* CAudioProcessBase::addParamFilterAt(CAudioParamFilterDef* filterDef, const CString& base) {
  CAudioParamFilter* filter = filterDef->newFilter();
  if (filter == nullptr)
    return nullptr;
  CStringArray src;
  CStringArray dst;
  for (int32_t i = 0; i < filterDef->getSrcNames().count(); ++i)
    src.add(CAudioProcessDefBaseInit::resolveName(*filterDef->getSrcNames()[i], base));
  for (int32_t i = 0; i < filterDef->getDstNames().count(); ++i)
    dst.add(CAudioProcessDefBaseInit::resolveName(*filterDef->getDstNames()[i], base));
  CAudioParamCollector* collector = context != nullptr ? context->collector : nullptr;
  if (CError* error = filter->init(filterDef, collector, src, dst)) {
    delete filter;
    return ORV_ERROR(error, fullName);
  }
  filter->recompute();
  paramFilters.add(filter);
  return nullptr;
}

} // namespace orv
