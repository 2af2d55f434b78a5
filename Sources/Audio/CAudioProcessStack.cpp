#include "Audio/CAudioProcessStack.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"

namespace orv {

CAudioProcessBase* CAudioProcessDefBase::newStackProcess() { return new CAudioProcessStack(); }

CAudioProcessStack::CAudioProcessStack() { isLeaf = false; }

CAudioProcessStack::~CAudioProcessStack() {
  for (CInstance* instance : instances)
    for (CLevel* level : instance->levels)
      for (CCopy* copy : level->copies) {
        delete copy->process;
        copy->process = nullptr;
      }
  instances.clear();
}

CError* CAudioProcessStack::init() {
  if (def != nullptr && !def->stackParam.isEmpty())
    stackSlot = bindParamByName(CAudioProcessDefBaseInit::resolveName(def->stackParam, fullName), false, false);
  processList.clear();
  feedList.clear();
  return nullptr;
}

// --- per block

void CAudioProcessStack::prepare() {
  if (!layoutChanged && !planPending && (stackSlot == nullptr || stackSlot->mask == 0))
    return;
  if (!beginLookups()) {
    // The main thread holds the parameters: the copies and their links stay
    // as they are for this block.
    planPending = true;
    return;
  }
  planPending = false;
  plan();
  endLookups();
}

void CAudioProcessStack::process() {
  gatherInputs();
  for (const CFeed& feed : feedList) {
    double* buffer = *feed.slot != nullptr ? (*feed.slot)->buffer : nullptr;
    CAudioChannel* to = feed.sink->channelByCode[feed.channel];
    if (buffer != nullptr && to != nullptr) {
      CAudioBufferPool::addRef(buffer);
      handOver(to, buffer);
    }
    feed.sink->frames = blockFrames;
  }
  endBlock();
  for (CAudioProcessBase* p : processList)
    p->process();
}

void CAudioProcessStack::reset() {
  CAudioProcessBase::reset();
  for (CAudioProcessBase* p : processList)
    p->reset();
}

void CAudioProcessStack::disconnectAll() {
  for (CInstance* instance : instances)
    for (CLevel* level : instance->levels)
      for (CCopy* copy : level->copies)
        if (copy->process != nullptr)
          copy->process->disconnectAll();
  CAudioProcessBase::disconnectAll();
}

// --- planning

void CAudioProcessStack::plan() {
  updateInstances();
  for (CInstance* instance : instances) {
    updateRoutes(instance);
    updateCopies(instance);
    updateLevels(instance);
    updateSinks(instance);
  }
  rebuildLists();
}

void CAudioProcessStack::updateInstances() {
  uint32_t wanted = 0;
  for (int32_t i = 0; i < port0->channelCount; ++i)
    wanted |= 1u << (uint32_t(port0->channels[i].groupId) & 31u);
  for (int32_t i = instances.count() - 1; i >= 0; --i) {
    const uint32_t bit = 1u << (uint32_t(instances[i]->groupId) & 31u);
    if ((wanted & bit) != 0) {
      wanted &= ~bit;
      continue;
    }
    destroyInstance(instances[i]);
    instances.removeAt(i);
  }
  for (int32_t b = 0; b < 32; ++b)
    if ((wanted & (1u << b)) != 0)
      instances.addNew()->groupId = b;
}

void CAudioProcessStack::updateRoutes(CInstance* instance) {
  for (int32_t r = instance->routes.count() - 1; r >= 0; --r)
    if (findPort(instance->routes[r]->portNumber) == nullptr)
      removeRoute(instance, r);
  for (CAudioPort* port : ports) {
    CRoute* route = nullptr;
    for (CRoute* existing : instance->routes)
      if (existing->portNumber == port->number)
        route = existing;
    if (route == nullptr) {
      route = instance->routes.addNew();
      route->portNumber = port->number;
      if (!instance->levels.isEmpty())
        for (CCopy* copy : instance->levels[0]->copies)
          copy->routeSinks.add(nullptr);
    }
    route->port = port;
    bool wanted[CAudioPort::kMaxChannels] = {};
    for (int32_t i = 0; i < port->channelCount; ++i)
      if (port->channels[i].groupId == instance->groupId && port->channels[i].channel >= 0 &&
          port->channels[i].channel < CAudioPort::kMaxChannels)
        wanted[port->channels[i].channel] = true;
    // Channels that stay keep their order; new ones follow, ascending.
    int32_t kept = 0;
    for (int32_t i = 0; i < route->channelCount; ++i)
      if (wanted[route->channels[i]]) {
        wanted[route->channels[i]] = false;
        route->channels[kept++] = route->channels[i];
      }
    for (int32_t c = 0; c < CAudioPort::kMaxChannels; ++c)
      if (wanted[c])
        route->channels[kept++] = c;
    route->channelCount = kept;
  }
}

void CAudioProcessStack::removeRoute(CInstance* instance, int32_t r) {
  CRoute* route = instance->routes[r];
  if (!instance->levels.isEmpty())
    for (CCopy* copy : instance->levels[0]->copies) {
      if (copy->routeSinks[r] != nullptr && copy->process != nullptr)
        copy->process->removeOutputSink(route->portNumber, copy->routeSinks[r]);
      copy->routeSinks.removeAt(r);
    }
  instance->routes.removeAt(r);
}

void CAudioProcessStack::updateCopies(CInstance* instance) {
  const bool perChannel = def != nullptr && def->isChannelStack;
  bool wanted[CAudioPort::kMaxChannels] = {};
  bool any = false;
  for (const CRoute* route : instance->routes)
    for (int32_t i = 0; i < route->channelCount; ++i) {
      wanted[route->channels[i]] = true;
      any = true;
    }
  const int32_t last = instance->levels.count() - 1;
  for (int32_t e = instance->copyCount - 1; e >= 0; --e) {
    const int32_t c = instance->copyChannel[e];
    const bool keep = perChannel ? c >= 0 && wanted[c] : any;
    if (keep) {
      if (c >= 0)
        wanted[c] = false;
      continue;
    }
    for (int32_t l = 0; l <= last; ++l) {
      destroyCopy(instance->levels[l]->copies[e], l == last);
      instance->levels[l]->copies.removeAt(e);
    }
    for (int32_t k = e; k + 1 < instance->copyCount; ++k)
      instance->copyChannel[k] = instance->copyChannel[k + 1];
    --instance->copyCount;
  }
  for (int32_t c = 0; c < CAudioPort::kMaxChannels; ++c) {
    const bool add = perChannel ? wanted[c] : any && instance->copyCount == 0;
    if (!add)
      continue;
    const int32_t e = instance->copyCount++;
    instance->copyChannel[e] = perChannel ? c : -1;
    for (int32_t l = 0; l <= last; ++l) {
      CCopy* copy = makeCopy(instance, l);
      instance->levels[l]->copies.add(copy);
      CAudioProcessBase* before = l > 0 ? instance->levels[l - 1]->copies[e]->process : nullptr;
      if (before != nullptr && copy->process != nullptr)
        before->connectInput(copy->process, 0, 0);
      if (l == last && copy->process != nullptr)
        addOutputProvider(copy->process);
    }
  }
}

int32_t CAudioProcessStack::wantedLevels(const CInstance* instance) const noexcept {
  if (stackSlot == nullptr)
    return 1;
  const CAudioParamStorage* s = stackSlot->values;
  double v = 1.0;
  const int32_t g = s != nullptr && s->isSingleGroup ? 0 : instance->groupId;
  if (s != nullptr && s->getElementCount(g) > 0)
    v = s->getGroup(g)[0];
  else if (const double* d = s != nullptr ? s->getDefaultElement(0) : nullptr)
    v = *d;
  if (!(v == v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return int32_t(std::clamp(r, 0.0, double(kMaxLevels)));
}

void CAudioProcessStack::updateLevels(CInstance* instance) {
  const int32_t wanted = wantedLevels(instance);
  const int32_t current = instance->levels.count();
  if (wanted == current)
    return;
  if (current > 0)
    for (CCopy* copy : instance->levels[current - 1]->copies)
      if (copy->process != nullptr)
        removeOutputProvider(copy->process);
  if (wanted < current) {
    if (wanted > 0)
      for (int32_t e = 0; e < instance->copyCount; ++e) {
        CAudioProcessBase* from = instance->levels[wanted - 1]->copies[e]->process;
        CAudioProcessBase* to = instance->levels[wanted]->copies[e]->process;
        if (from != nullptr && to != nullptr)
          from->disconnectInput(to, 0, 0);
      }
    // Every link among the dropped levels goes before any of them does.
    for (int32_t l = wanted; l < current; ++l)
      for (CCopy* copy : instance->levels[l]->copies)
        if (copy->process != nullptr)
          copy->process->disconnectAll();
    for (int32_t l = current - 1; l >= wanted; --l) {
      for (CCopy* copy : instance->levels[l]->copies) {
        delete copy->process;
        copy->process = nullptr;
      }
      instance->levels.removeAt(l);
    }
  } else {
    for (int32_t l = current; l < wanted; ++l) {
      CLevel* level = instance->levels.addNew();
      for (int32_t e = 0; e < instance->copyCount; ++e) {
        CCopy* copy = makeCopy(instance, l);
        level->copies.add(copy);
        CAudioProcessBase* before = l > 0 ? instance->levels[l - 1]->copies[e]->process : nullptr;
        if (before != nullptr && copy->process != nullptr)
          before->connectInput(copy->process, 0, 0);
      }
    }
  }
  if (wanted > 0)
    for (CCopy* copy : instance->levels[wanted - 1]->copies)
      if (copy->process != nullptr)
        addOutputProvider(copy->process);
}

void CAudioProcessStack::updateSinks(CInstance* instance) {
  if (instance->levels.isEmpty())
    return;
  for (CCopy* copy : instance->levels[0]->copies) {
    if (copy->process == nullptr)
      continue;
    for (int32_t r = 0; r < instance->routes.count(); ++r) {
      const CRoute* route = instance->routes[r];
      CAudioLinkSink*& sink = copy->routeSinks[r];
      if (route->channelCount > 0 && sink == nullptr) {
        sink = copy->process->addOutputSink(route->portNumber, 0);
      } else if (route->channelCount == 0 && sink != nullptr) {
        copy->process->removeOutputSink(route->portNumber, sink);
        sink = nullptr;
      }
    }
  }
}

void CAudioProcessStack::rebuildLists() {
  processList.clear();
  feedList.clear();
  const bool perChannel = def != nullptr && def->isChannelStack;
  for (CInstance* instance : instances) {
    for (CLevel* level : instance->levels)
      for (CCopy* copy : level->copies)
        if (copy->process != nullptr)
          processList.add(copy->process);
    if (instance->levels.isEmpty())
      continue;
    const CPtrArray<CCopy>& first = instance->levels[0]->copies;
    for (int32_t r = 0; r < instance->routes.count(); ++r) {
      const CRoute* route = instance->routes[r];
      CAudioChannelDesc descs[CAudioPort::kMaxChannels];
      CAudioChannel* const* slots[CAudioPort::kMaxChannels] = {};
      int32_t n = 0;
      for (int32_t i = 0; i < route->channelCount; ++i) {
        const int32_t c = route->channels[i];
        for (int32_t k = 0; k < route->port->channelCount; ++k)
          if (route->port->channels[k].channel == c && route->port->channels[k].groupId == instance->groupId) {
            descs[n] = CAudioChannelDesc{c, instance->groupId, inputLatency};
            slots[n++] = &route->port->channelRefs[k];
            break;
          }
      }
      for (int32_t i = 0; i < n; ++i) {
        int32_t e = 0;
        if (perChannel)
          while (e < instance->copyCount && instance->copyChannel[e] != descs[i].code)
            ++e;
        CAudioLinkSink* sink = e < first.count() ? first[e]->routeSinks[r] : nullptr;
        if (sink == nullptr)
          continue;
        if (perChannel)
          updatePortLayout(sink, &descs[i], 1, sampleRate);
        else if (i == 0)
          updatePortLayout(sink, descs, n, sampleRate);
        feedList.add(CFeed{sink, slots[i], descs[i].code});
      }
    }
  }
}

// --- copies

CAudioProcessStack::CCopy* CAudioProcessStack::makeCopy(const CInstance* instance, int32_t level) {
  auto* copy = new CCopy();
  if (CError* error = CAudioProcessDefBase::createProcess(def, copy->process, fullName, context, instance->groupId,
                                                          level, bufferPool, true, false))
    report(error);
  if (level == 0)
    for (int32_t r = 0; r < instance->routes.count(); ++r)
      copy->routeSinks.add(nullptr);
  return copy;
}

void CAudioProcessStack::destroyCopy(CCopy* copy, bool lastLevel) {
  if (copy->process == nullptr)
    return;
  if (lastLevel)
    removeOutputProvider(copy->process);
  copy->process->disconnectAll();
  delete copy->process;
  copy->process = nullptr;
}

void CAudioProcessStack::destroyInstance(CInstance* instance) {
  const int32_t last = instance->levels.count() - 1;
  for (int32_t e = 0; e < instance->copyCount; ++e)
    for (int32_t l = 0; l <= last; ++l)
      destroyCopy(instance->levels[l]->copies[e], l == last);
}

void CAudioProcessStack::report(CError* error) noexcept {
  if (plat::CThreadRole::isAudioThread() && context != nullptr) {
    context->errors.post(error);
    return;
  }
  logAndRelease(error);
}

} // namespace orv
