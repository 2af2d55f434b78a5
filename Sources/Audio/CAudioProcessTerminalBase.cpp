#include "Audio/CAudioProcessTerminalBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CSampleKernels.h"
#include "Core/CLog.h"

namespace orv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kWeightFrames = 512;

int32_t roundHalfAway(double v) noexcept {
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

bool sameChannels(const CAudioModule* a, const CAudioModule* b) noexcept {
  if (a->outputChannelCount != b->outputChannelCount)
    return false;
  for (int32_t j = 0; j < a->outputChannelCount; ++j)
    if (a->outputs[j].code != b->outputs[j].code || a->outputs[j].groupId != b->outputs[j].groupId)
      return false;
  return true;
}

} // namespace

CAudioProcessTerminalBase::~CAudioProcessTerminalBase() {
  for (CHolder* holder : holders) {
    delete holder->module;
    delete holder->previous;
  }
  holders.clear();
  for (CAudioModule* module : spareModules)
    delete module;
  spareModules.clear();
}

// --- set-up

CError* CAudioProcessTerminalBase::init() {
  maxParamIndex = -1;
  // Per-channel modules serve the groups of their channels: their slots
  // hear every group, and the change masks pick the modules.
  const bool perChannel = def == nullptr || !def->isTerminalWhole;
  if (paramDef != nullptr) {
    for (const auto& node : paramDef->paramAllocs) {
      const CAudioParamAllocDef* alloc = node.value;
      paramSlots.add(
          CParamBinding{node.key, alloc->isSmoothUpdate, alloc->useAllGroups, bindParamAlloc(alloc, perChannel)});
      maxParamIndex = std::max(maxParamIndex, node.key);
    }
  }
  runList.clear();
  moduleListChanged = false;
  xfadeLength = std::max(def != nullptr ? def->xfadeLength : 0.0, 0.0001);
  return nullptr;
}

void CAudioModule::regModuleParam(int32_t index, CParamSlot& slot) {
  if (terminal != nullptr)
    terminal->regModuleParam(this, index, slot);
}

void CAudioProcessTerminalBase::regModuleParam(CAudioModule* module, int32_t index, CAudioModule::CParamSlot& slot) {
  for (const CParamBinding& binding : paramSlots) {
    if (binding.index != index)
      continue;
    slot.binding = binding.slot;
    if (index < module->slotFlags.count())
      module->slotFlags[index] = &slot.changed;
    return;
  }
  // Modules are made on the audio thread: the line waits for the main
  // thread's next turn.
  char line[48];
  std::snprintf(line, sizeof(line), "regModuleParam error %i", int(index));
  if (plat::CThreadRole::isAudioThread() && context != nullptr)
    context->errors.post(line, fullName);
  else
    log(fullName.isEmpty() ? CString(line) : CString(line) + " // " + fullName);
}

void CAudioProcessTerminalBase::bindSourceLink(const CAudioModule* module, CAudioChannel* const** out, int32_t count,
                                               int32_t portNumber) {
  for (int32_t j = 0; j < count; ++j)
    out[j] = nullptr;
  CAudioPort* port = findPort(portNumber);
  if (port == nullptr)
    return;
  // The handles point into the port: it stays while the terminal lives.
  if (portNumber >= 0 && portNumber < 32 && (heldPorts & (1u << portNumber)) == 0) {
    heldPorts |= 1u << portNumber;
    holdPort(portNumber);
  }
  if (count == 1) {
    const CAudioChannel* own = module->inputChannel(0);
    if (own == nullptr)
      return;
    for (int32_t i = 0; i < port->channelCount && out[0] == nullptr; ++i)
      if (port->channels[i].channel == own->channel && port->channels[i].groupId == own->groupId)
        out[0] = &port->channelRefs[i];
    for (int32_t i = 0; i < port->channelCount && out[0] == nullptr; ++i)
      if (port->channels[port->channelCount - 1 - i].groupId == own->groupId)
        out[0] = &port->channelRefs[port->channelCount - 1 - i];
    return;
  }
  for (int32_t j = 0; j < count && j < module->inputChannelCount; ++j) {
    const CAudioChannel* own = module->inputChannel(j);
    for (int32_t i = 0; own != nullptr && i < port->channelCount && out[j] == nullptr; ++i)
      if (port->channels[i].channel == own->channel && port->channels[i].groupId == own->groupId)
        out[j] = &port->channelRefs[i];
  }
}

// --- modules

CAudioModule* CAudioProcessTerminalBase::acquireModule() {
  if (!spareModules.isEmpty()) {
    CAudioModule* module = spareModules.last();
    spareModules.removeAt(spareModules.count() - 1);
    return module;
  }
  CAudioModule* module = createModule();
  module->terminal = this;
  module->poolTable = poolTable;
  module->bufferPool = bufferPool;
  module->element = element;
  module->slotFlagCount = maxParamIndex + 1;
  for (int32_t i = 0; i < module->slotFlagCount; ++i)
    module->slotFlags.add(nullptr);
  module->regParams();
  return module;
}

void CAudioProcessTerminalBase::spare(CAudioModule* module) {
  if (module == nullptr)
    return;
  for (int32_t j = 0; j < CAudioModule::kMaxOutputs; ++j)
    if (module->outputs[j].buffer != nullptr) {
      CAudioBufferPool::release(module->outputs[j].buffer);
      module->outputs[j].buffer = nullptr;
    }
  module->prepareNeeded = false;
  spareModules.add(module);
}

void CAudioProcessTerminalBase::presetModule(CAudioModule* module) const noexcept {
  module->sampleRate = sampleRate;
  module->inputLatency = inputLatency;
  module->outputChannelCount = std::min(module->inputChannelCount, CAudioModule::kMaxOutputs);
  for (int32_t j = 0; j < module->outputChannelCount; ++j) {
    const CAudioChannel* in = module->inputChannel(j);
    CAudioModule::COutput& out = module->outputs[j];
    out.code = in != nullptr ? in->channel : j;
    out.groupId = in != nullptr ? in->groupId : 0;
    out.latency = inputLatency;
  }
}

void CAudioProcessTerminalBase::rebuildModules() {
  CArray<CAudioModule*, 16> added;
  if (def != nullptr && def->isTerminalWhole) {
    if (holders.isEmpty()) {
      CHolder* holder = holders.addNew();
      holder->module = acquireModule();
      holder->module->group = group;
      holder->module->channel = -1;
      added.add(holder->module);
    }
    CAudioModule* module = holders[0]->module;
    module->inputChannelCount = std::min(port0->channelCount, CAudioModule::kMaxInputs);
    for (int32_t i = 0; i < module->inputChannelCount; ++i)
      module->inputRefs[i] = &port0->channelRefs[i];
  } else {
    int32_t at[CAudioPort::kMaxChannels];
    std::fill(at, at + CAudioPort::kMaxChannels, -1);
    for (int32_t i = 0; i < port0->channelCount; ++i)
      if (port0->channels[i].channel >= 0 && port0->channels[i].channel < CAudioPort::kMaxChannels)
        at[port0->channels[i].channel] = i;
    bool held[CAudioPort::kMaxChannels] = {};
    for (int32_t h = holders.count() - 1; h >= 0; --h) {
      CAudioModule* module = holders[h]->module;
      const int32_t c = module->channel;
      if (c >= 0 && c < CAudioPort::kMaxChannels && at[c] >= 0 && !held[c]) {
        held[c] = true;
        module->group = port0->channels[at[c]].groupId;
        continue;
      }
      spare(module);
      holders[h]->module = nullptr;
      holders.removeAt(h);
      moduleListChanged = true;
    }
    for (int32_t c = 0; c < CAudioPort::kMaxChannels; ++c) {
      if (at[c] < 0 || held[c])
        continue;
      CHolder* holder = holders.addNew();
      holder->module = acquireModule();
      holder->module->group = port0->channels[at[c]].groupId;
      holder->module->channel = c;
      added.add(holder->module);
    }
    for (CHolder* holder : holders) {
      holder->module->inputRefs[0] = &port0->channelRefs[at[holder->module->channel]];
      holder->module->inputChannelCount = 1;
    }
  }
  for (CHolder* holder : holders)
    presetModule(holder->module);
  for (CAudioModule* module : added)
    module->init();
  if (!added.isEmpty())
    moduleListChanged = true;
}

void CAudioProcessTerminalBase::endFades() {
  for (CHolder* holder : fadingHolders) {
    spare(holder->previous);
    holder->previous = nullptr;
    holder->fading = false;
    holder->fadeAgain = false;
    holder->fadeDone = 0;
    moduleListChanged = true;
  }
  fadingHolders.clear();
}

void CAudioProcessTerminalBase::markChanged(CAudioModule* module, int32_t index) noexcept {
  if (index >= 0 && index < module->slotFlags.count() && module->slotFlags[index] != nullptr)
    *module->slotFlags[index] = true;
  module->prepareNeeded = true;
}

void CAudioProcessTerminalBase::clearChanged(CAudioModule* module) noexcept {
  // Indexes no slot registered have no flag and are skipped.
  for (bool* flag : module->slotFlags)
    if (flag != nullptr)
      *flag = false;
}

void CAudioProcessTerminalBase::prepareModule(CAudioModule* module, bool first) {
  if (first) {
    for (bool* flag : module->slotFlags)
      if (flag != nullptr)
        *flag = true;
    module->firstPrepare = true;
  }
  module->prepare();
  module->firstPrepare = false;
  module->prepareNeeded = false;
  clearChanged(module);
}

// --- prepare

void CAudioProcessTerminalBase::prepare() {
  if (layoutChanged)
    prepareLayout();
  else
    prepareChanges();
  finishPrepare();
}

void CAudioProcessTerminalBase::prepareLayout() {
  endFades();
  rebuildModules();
  outputLayoutChanged = true;
  cancelTimers();
  prepareNeeded = 0;
  fadeLength = std::max(roundHalfAway(sampleRate * xfadeLength), 1);
  for (CHolder* holder : holders)
    prepareModule(holder->module, true);
}

void CAudioProcessTerminalBase::prepareChanges() {
  const bool atRest = context != nullptr && context->isAtRest();
  bool smooth = def != nullptr && def->isSmoothUpdate;
  bool any = false;
  for (const CParamBinding& binding : paramSlots) {
    const uint32_t mask = binding.slot->mask;
    if (mask == 0)
      continue;
    any = true;
    const CAudioParamStorage* values = binding.slot->values;
    const bool bitZero = values == nullptr || values->getGroupCount() == 0 || values->isSingleGroup;
    for (CHolder* holder : holders) {
      CAudioModule* module = holder->module;
      const uint32_t bit = 1u << (uint32_t(bitZero ? 0 : module->group) & 31u);
      if (binding.allGroups || (mask & bit) != 0)
        markChanged(module, binding.index);
    }
    smooth = smooth || binding.smooth;
  }
  if (!any)
    return;
  for (CHolder* holder : holders) {
    CAudioModule* module = holder->module;
    if (!module->prepareNeeded)
      continue;
    if (atRest) {
      // Nothing sounds: the module takes the values in place, and its reset
      // ends the fade or glide of its own that the change started.
      prepareModule(module, false);
      module->reset();
    } else if (!smooth) {
      prepareModule(module, false);
    } else if (holder->fading) {
      holder->fadeAgain = true;
      module->prepareNeeded = false;
    } else if (replaceWithFade(holder)) {
      fadingHolders.add(holder);
    }
  }
  for (CHolder* holder : holders)
    clearChanged(holder->module);
}

void CAudioProcessTerminalBase::finishPrepare() {
  for (int32_t i = 0; i < fadingHolders.count();) {
    CHolder* holder = fadingHolders[i];
    if (holder->fadeDone == 0) {
      ++i;
      continue;
    }
    holder->fadeDone = 0;
    if (holder->fadeAgain) {
      holder->fadeAgain = false;
      if (replaceWithFade(holder)) {
        ++i;
        continue;
      }
    } else {
      holder->fading = false;
      spare(holder->previous);
      holder->previous = nullptr;
      moduleListChanged = true;
    }
    fadingHolders.removeAt(i);
  }
  if (outputLayoutChanged) {
    outputLayoutChanged = false;
    outputListChanged = false;
    rebuildOutputRecords();
    CAudioChannelDesc descs[kMaxOutputs];
    for (int32_t i = 0; i < outputRecordCount; ++i)
      descs[i] = CAudioChannelDesc{outputRecords[i]->code, outputRecords[i]->groupId, outputRecords[i]->latency};
    setOutputLayout(descs, outputRecordCount, sampleRate);
  } else if (outputListChanged) {
    outputListChanged = false;
    rebuildOutputRecords();
  }
  if (moduleListChanged) {
    moduleListChanged = false;
    rebuildRunList();
  }
}

bool CAudioProcessTerminalBase::replaceWithFade(CHolder* holder) {
  if (holder->previous != nullptr)
    spare(holder->previous);
  CAudioModule* previous = holder->module;
  holder->previous = previous;
  CAudioModule* module = acquireModule();
  holder->module = module;
  outputListChanged = true;
  moduleListChanged = true;

  module->group = previous->group;
  module->channel = previous->channel;
  module->inputChannelCount = previous->inputChannelCount;
  std::copy(previous->inputRefs, previous->inputRefs + CAudioModule::kMaxInputs, module->inputRefs);
  presetModule(module);
  module->sampleRate = previous->sampleRate;
  module->inputLatency = previous->inputLatency;
  module->init();
  prepareModule(module, true);

  if (!sameChannels(previous, module)) {
    // Nothing to fade between: the new module takes over, and its consumers
    // learn the new layout at once.
    spare(previous);
    holder->previous = nullptr;
    holder->fading = false;
    outputLayoutChanged = true;
    return false;
  }
  int32_t maxLatency = 0;
  for (int32_t j = 0; j < module->outputChannelCount; ++j) {
    if (module->outputs[j].latency != previous->outputs[j].latency)
      outputLayoutChanged = true;
    maxLatency = std::max(maxLatency, module->outputs[j].latency);
  }
  const int32_t n = std::max(fadeLength, 1);
  holder->fading = true;
  holder->fadeDone = 0;
  holder->fadeAgain = false;
  holder->fadeCoefCount = module->outputChannelCount;
  const double w = std::cos(kPi / double(n));
  for (int32_t j = 0; j < holder->fadeCoefCount; ++j)
    holder->fadeCoefs[j] = CFadeCoef{0.5, 0.5 * w, 2.0 * w};
  holder->delay = std::max(maxLatency - inputLatency, 0);
  holder->fadeRemaining = n;
  addTimer(double(holder->delay + n) / sampleRate, &holder->fadeDone);
  return true;
}

// --- per block

// Inline: once per block of every terminal, from process alone.
inline void CAudioProcessTerminalBase::publishOutputs() noexcept {
  for (int32_t i = 0; i < outputRecordCount; ++i) {
    double* buffer = outputRecords[i]->buffer;
    outputRecords[i]->buffer = nullptr;
    publish(i, buffer);
  }
  // What no record carries goes back: the first output of a module without
  // channels, channels a module added without saying so or past the
  // records' table, and what a fade left of its previous module.
  for (CHolder* holder : holders) {
    const CAudioModule* module = holder->module;
    if (module->outputChannelCount == 0 || module->outputChannelCount != holder->recordedOutputs)
      releaseOutputs(holder->module);
  }
  for (CHolder* holder : fadingHolders)
    if (holder->previous != nullptr)
      releaseOutputs(holder->previous);
}

void CAudioProcessTerminalBase::process() {
  gatherInputs();
  if (!runList.isEmpty()) {
    const bool unheard = links.isEmpty();
    for (CAudioModule* module : runList) {
      module->blockFrames = blockFrames;
      if (!unheard || !module->skip())
        module->process();
    }
    for (CHolder* holder : fadingHolders)
      mix(holder);
    publishOutputs();
  }
  endBlock();
}

void CAudioProcessTerminalBase::mix(CHolder* holder) noexcept {
  using K = CSampleKernels;
  CAudioModule* previous = holder->previous;
  CAudioModule* module = holder->module;
  if (previous == nullptr)
    return;
  const int32_t n = std::max(blockFrames, 0);
  // This block's stretches: the previous module alone, the fade, the new
  // module alone.
  const int32_t alone = std::clamp(holder->delay, 0, n);
  const int32_t fading = std::clamp(holder->fadeRemaining, 0, n - alone);
  const int32_t rest = n - alone - fading;
  const int32_t channels = std::min(module->outputChannelCount, holder->fadeCoefCount);
  // Every channel's weights follow the same recurrence: made once a block,
  // the old module's then the new one's.
  // Of one size whatever the sub-block's length (up to 512 frames), so that
  // the warm-up's blocks make the buffer every length takes.
  double* weights =
      fading > 0 && channels > 0 ? bufferPool->getSamples(2 * std::max(fading, kWeightFrames)) : nullptr;
  if (weights != nullptr) {
    CFadeCoef f = holder->fadeCoefs[0];
    for (int32_t k = 0; k < fading; ++k) {
      weights[k] = 0.5 + f.c;
      weights[fading + k] = 0.5 - f.c;
      const double c = f.k * f.c - f.cPrev;
      f.cPrev = f.c;
      f.c = c;
    }
    for (int32_t j = 0; j < channels; ++j)
      holder->fadeCoefs[j] = f;
  }
  for (int32_t j = 0; j < channels; ++j) {
    double* out = bufferPool->getSamples(std::max(n, 1));
    const double* a = previous->outputs[j].buffer;
    const double* b = module->outputs[j].buffer;
    double* faded = out + alone;
    if (a != nullptr) {
      K::copy(out, a, alone);
      K::multiply(faded, a + alone, weights, fading);
    } else {
      K::clear(out, alone + fading);
    }
    if (b != nullptr) {
      K::multiplyAccumulate(faded, b + alone, weights + fading, fading);
      K::copy(faded + fading, b + alone + fading, rest);
    } else {
      K::clear(faded + fading, rest);
    }
    if (a != nullptr)
      CAudioBufferPool::release(previous->outputs[j].buffer);
    previous->outputs[j].buffer = nullptr;
    if (b != nullptr)
      CAudioBufferPool::release(module->outputs[j].buffer);
    module->outputs[j].buffer = out;
  }
  if (weights != nullptr)
    CAudioBufferPool::release(weights);
  if (channels > 0) {
    holder->delay -= alone;
    holder->fadeRemaining -= fading;
  }
}

void CAudioProcessTerminalBase::releaseOutputs(CAudioModule* module) noexcept {
  for (int32_t j = 0, n = std::max(module->outputChannelCount, 1); j < n; ++j)
    if (module->outputs[j].buffer != nullptr) {
      CAudioBufferPool::release(module->outputs[j].buffer);
      module->outputs[j].buffer = nullptr;
    }
}

void CAudioProcessTerminalBase::rebuildOutputRecords() noexcept {
  outputRecordCount = 0;
  for (CHolder* holder : holders) {
    CAudioModule* module = holder->module;
    holder->recordedOutputs = 0;
    for (int32_t j = 0; j < module->outputChannelCount && outputRecordCount < kMaxOutputs; ++j) {
      outputRecords[outputRecordCount++] = &module->outputs[j];
      ++holder->recordedOutputs;
    }
  }
}

void CAudioProcessTerminalBase::rebuildRunList() {
  runList.clear();
  for (CHolder* holder : holders) {
    runList.add(holder->module);
    if (holder->previous != nullptr)
      runList.add(holder->previous);
  }
}

// --- reset

void CAudioProcessTerminalBase::reset() {
  CAudioProcessBase::reset();
  cancelTimers();
  prepareNeeded = 0;
  // A change that waited for the running fade reaches its module now (its
  // changed flags are gone: it takes every value), so that the process
  // stands at the last values set.
  for (CHolder* holder : fadingHolders)
    if (holder->fadeAgain)
      prepareModule(holder->module, true);
  endFades();
  for (CHolder* holder : holders)
    holder->module->reset();
  if (moduleListChanged) {
    moduleListChanged = false;
    rebuildRunList();
  }
}

} // namespace orv
