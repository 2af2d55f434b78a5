#include "Audio/CAudioProcess.h"

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessBypassStateDef.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioProcessLinkDef.h"
#include "Audio/CAudioProcessLinkStateDef.h"
#include "Core/CError.h"
#include "Core/CLog.h"

#include <cmath>

namespace orv {

namespace {

// Rounds half away from zero, saturating; NaN gives 0.
int32_t roundValue(double v) noexcept {
  if (!(v == v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

} // namespace

CAudioProcessBase* CAudioProcessDef::newProcess() const { return new CAudioProcess(); }

CAudioProcess::CAudioProcess() { isLeaf = false; }

CAudioProcess::~CAudioProcess() {
  for (CEntry* entry : entries) {
    delete entry->instance;
    entry->instance = nullptr;
  }
}

// --- set-up

CError* CAudioProcess::init() {
  const auto* processDef = dynamic_cast<const CAudioProcessDef*>(def);
  if (processDef == nullptr)
    return ORV_ERROR(nullptr, fullName,
                     "@orvstr_CAudioProcess_init_ProcessDefClassInvalid Audio process def of invalid class supplied.");
  for (CAudioProcessDefBase* sub : processDef->subProcesses) {
    if (sub->isPrototype)
      continue;
    if (CError* error = addProcess(sub, sub->getShortName()))
      return ORV_ERROR(error);
  }
  for (const CAudioProcessLinkStateDef* state : processDef->linkStates)
    addLinkState(state);
  for (const CAudioProcessBypassStateDef* state : processDef->bypassStates)
    addBypassState(state);
  return nullptr;
}

CError* CAudioProcess::addProcess(CAudioProcessDefBase* definition, const CString& name) {
  if (entriesByName.find(name) != nullptr)
    return ORV_ERROR(nullptr, fullName, "@orvstr_CAudioProcess_addProcess_DupeName Duplicate audio process name '%1'.",
                     name);
  auto* entry = orvNew<CEntry>();
  entry->fullName = fullName + "." + name;
  entry->isNode = definition->getTag() == "audio:modNode";
  entry->def = definition;
  entriesByName[name] = entry;
  entries.add(entry);
  needsRebuild = true;
  return nullptr;
}

void CAudioProcess::addLinkState(const CAudioProcessLinkStateDef* definition) {
  auto* record = orvNew<CLinkStateRecord>();
  record->group = group;
  record->def = definition;
  record->slot = bindParamByName(definition->paramName, false, false);
  linkStates.add(record);
  needsRebuild = true;
}

void CAudioProcess::addBypassState(const CAudioProcessBypassStateDef* definition) {
  auto* record = orvNew<CBypassRecord>();
  record->group = group;
  record->def = definition;
  record->slot = bindParamByName(CAudioProcessDefBaseInit::resolveName(definition->paramName, fullName), false, false);
  if (!definition->andParamName.isEmpty())
    record->andSlot =
        bindParamByName(CAudioProcessDefBaseInit::resolveName(definition->andParamName, fullName), false, false);
  bypassById[definition->id] = record;
  bypassStates.add(record);
  needsRebuild = true;
}

// --- bypass tests

bool CAudioProcess::isBypassActive(int32_t id) const noexcept {
  const auto* node = bypassById.find(id);
  if (node == nullptr)
    return false;
  const CBypassRecord* r = node->value;
  return r->def->isActive(r->slot->values, r->andSlot != nullptr ? r->andSlot->values : nullptr, r->group, element);
}

bool CAudioProcess::isEntryBypassed(const CEntry* entry) const noexcept {
  return entry->def->bypassStateId >= 0 && isBypassActive(entry->def->bypassStateId);
}

bool CAudioProcess::isLinkBypassed(const CArray<int32_t, 4>& ids) const noexcept {
  for (int32_t id : ids)
    if (isBypassActive(id))
      return true;
  return false;
}

// --- per block

void CAudioProcess::prepare() {
  for (CLinkStateRecord* record : linkStates) {
    const CAudioParamStorage& s = *record->slot->values;
    const int32_t g = s.isSingleGroup ? 0 : record->group;
    double v = -99999.0;
    if (s.getElementCount(g) > 0)
      v = s.getGroup(g)[0];
    else if (const double* d = s.getDefaultElement(0))
      v = *d;
    const int32_t rounded = roundValue(v);
    if (rounded != record->value) {
      record->value = rounded;
      needsRebuild = true;
    }
  }
  for (const CBypassRecord* record : bypassStates)
    if (record->slot->mask != 0 || (record->andSlot != nullptr && record->andSlot->mask != 0))
      needsRebuild = true;
  if (!needsRebuild)
    return;
  if (!beginLookups()) {
    // The main thread holds the parameters: keep the old links, try again
    // at the next block.
    return;
  }
  needsRebuild = false;
  rebuild();
  endLookups();
}

void CAudioProcess::process() {
  gatherInputs();
  endBlock();
  for (CAudioProcessBase* p : sequence)
    p->process();
}

void CAudioProcess::reset() {
  CAudioProcessBase::reset();
  for (CAudioProcessBase* p : sequence)
    p->reset();
}

void CAudioProcess::disconnectAll() {
  for (auto& node : instances)
    if (node.key != nullptr && node.key->instance != nullptr)
      node.key->instance->disconnectAll();
  CAudioProcessBase::disconnectAll();
}

// --- rebuilding

CAudioProcess::CEntry* CAudioProcess::findEntry(const CString& name) const noexcept {
  const auto* node = entriesByName.find(name);
  return node != nullptr ? node->value : nullptr;
}

void CAudioProcess::rebuild() {
  for (auto& node : entriesByName)
    for (CLinkEntry& link : node.value->inputs) {
      link.previousCount = link.count;
      link.count = 0;
    }
  for (CLinkEntry& link : ownOutputLinks) {
    link.previousCount = link.count;
    link.count = 0;
  }
  collectLinks();
  dropUnrooted();
  for (auto& node : entriesByName)
    if (!node.value->isNode)
      applyLinks(node.value, node.value->inputs);
  applyLinks(nullptr, ownOutputLinks);
  if (pendingRemovals > 0) {
    for (int32_t i = entries.count() - 1; i >= 0; --i) {
      if (entries[i]->enabled)
        continue;
      entriesByName.remove(entries[i]->def->getShortName());
      delete entries[i]->instance;
      entries.removeAt(i);
    }
    pendingRemovals = 0;
  }
  sequenceInstances();
}

void CAudioProcess::addLink(CEntry* destination, CEntry* source, int32_t sourcePort, int32_t port) {
  CLinkList& list = destination != nullptr ? destination->inputs : ownOutputLinks;
  for (CLinkEntry& link : list)
    if (link.source == source && link.sourcePort == sourcePort && link.destinationPort == port) {
      ++link.count;
      return;
    }
  list.add(CLinkEntry{source, sourcePort, port, 1, 0});
}

void CAudioProcess::expandNode(CEntry* node, CEntry* destination, int32_t port, int32_t depth) {
  // Nodes form no cycle in a sound definition; the depth bound keeps a bad
  // one from recursing without end.
  if (depth > entries.count())
    return;
  for (int32_t i = 0; i < node->inputs.count(); ++i) {
    const CLinkEntry link = node->inputs[i];
    if (link.count == 0)
      continue;
    if (link.source != nullptr && link.source->isNode)
      expandNode(link.source, destination, port, depth + 1);
    else if (link.source != nullptr)
      addLink(destination, link.source, 0, port);
    else if (destination != nullptr)
      addLink(destination, nullptr, 0, port);
  }
}

void CAudioProcess::collectLinks() {
  const auto* processDef = static_cast<const CAudioProcessDef*>(def);
  if (processDef->isAutoLinks)
    collectChain();
  collectStateLinks();
}

void CAudioProcess::collectChain() {
  CArray<CEntry*, 16> chain;
  for (CEntry* entry : entries)
    if (entry->enabled && !entry->def->isOutOfOrder && !isEntryBypassed(entry))
      chain.add(entry);
  if (chain.isEmpty())
    return;
  if (chain[0]->isNode)
    addLink(chain[0], nullptr, 0, 0);
  for (int32_t i = 1; i < chain.count(); ++i)
    if (chain[i]->isNode)
      addLink(chain[i], chain[i - 1], 0, 0);
  if (!chain[0]->isNode)
    addLink(chain[0], nullptr, 0, 0);
  for (int32_t i = 1; i < chain.count(); ++i) {
    if (chain[i]->isNode)
      continue;
    if (chain[i - 1]->isNode)
      expandNode(chain[i - 1], chain[i], 0);
    else
      addLink(chain[i], chain[i - 1], 0, 0);
  }
  CEntry* last = chain.last();
  if (last->isNode)
    expandNode(last, nullptr, 0);
  else
    addLink(nullptr, last, 0, 0);
}

CAudioProcess::CEntry* CAudioProcess::resolveEnd(const CString& name, bool& own) const noexcept {
  own = name == "*";
  if (own)
    return nullptr;
  CEntry* entry = findEntry(name);
  if (entry == nullptr || !entry->enabled || isEntryBypassed(entry))
    return nullptr;
  return entry;
}

void CAudioProcess::collectStateLinks() {
  const auto* processDef = static_cast<const CAudioProcessDef*>(def);
  for (const auto& state : processDef->linksByState) {
    bool active = state.key == -1;
    for (const CLinkStateRecord* record : linkStates)
      active = active || record->value == state.key;
    if (!active)
      continue;
    for (int pass = 0; pass < 2; ++pass) {
      for (const CAudioProcessLinkDef* link : state.value) {
        if (isLinkBypassed(link->bypassStateIds))
          continue;
        bool ownSource = false;
        bool ownDestination = false;
        CEntry* source = resolveEnd(link->srcName, ownSource);
        CEntry* destination = resolveEnd(link->dstName, ownDestination);
        if ((source == nullptr && !ownSource) || (destination == nullptr && !ownDestination) ||
            (ownSource && ownDestination))
          continue;
        const bool intoNode = destination != nullptr && destination->isNode;
        if (pass == 0) {
          if (intoNode)
            addLink(destination, source, link->srcPort, link->dstPort);
          continue;
        }
        if (intoNode)
          continue;
        if (source != nullptr && source->isNode)
          expandNode(source, destination, link->dstPort);
        else
          addLink(destination, source, link->srcPort, link->dstPort);
      }
    }
  }
}

void CAudioProcess::dropUnrooted() {
  const int32_t limit = entries.count();
  for (CEntry* start : entries) {
    if (!start->enabled)
      continue;
    const CEntry* at = start;
    bool rooted = false;
    // A loop of main inputs never reaches the own input: unrooted.
    for (int32_t step = 0; step <= limit && at != nullptr; ++step) {
      const CLinkEntry* main = nullptr;
      for (const CLinkEntry& link : at->inputs)
        if (link.destinationPort == 0 && link.count >= 1) {
          main = &link;
          break;
        }
      if (main == nullptr)
        break;
      if (main->source == nullptr) {
        rooted = true;
        break;
      }
      at = main->source;
    }
    if (!rooted)
      for (CLinkEntry& link : start->inputs)
        link.count = 0;
  }
}

void CAudioProcess::disconnectEntry(CEntry* destination, const CLinkEntry& link) {
  CAudioProcessBase* to = destination != nullptr ? destination->instance : nullptr;
  CAudioProcessBase* from = link.source != nullptr ? link.source->instance : nullptr;
  if (link.source != nullptr && destination != nullptr) {
    if (from != nullptr && to != nullptr)
      from->disconnectInput(to, link.destinationPort, link.sourcePort);
  } else if (link.source != nullptr) {
    if (from != nullptr)
      removeOutputProvider(from);
  } else if (to != nullptr) {
    unforwardPort(link.sourcePort, to, link.destinationPort);
  }
  if (link.source != nullptr)
    releaseInstance(link.source);
  releaseInstance(destination);
}

void CAudioProcess::connectEntry(CEntry* destination, const CLinkEntry& link) {
  acquireInstance(destination);
  if (link.source != nullptr)
    acquireInstance(link.source);
  // A sub-process whose creation failed has no instance: its links are
  // skipped (their references still balance the releases).
  CAudioProcessBase* to = destination != nullptr ? destination->instance : nullptr;
  CAudioProcessBase* from = link.source != nullptr ? link.source->instance : nullptr;
  if (link.source != nullptr && destination != nullptr) {
    if (from != nullptr && to != nullptr)
      from->connectInput(to, link.destinationPort, link.sourcePort);
  } else if (link.source != nullptr) {
    if (from != nullptr)
      addOutputProvider(from);
  } else if (to != nullptr) {
    forwardPort(link.sourcePort, to, link.destinationPort);
  }
}

void CAudioProcess::applyLinks(CEntry* destination, CLinkList& list) {
  int32_t kept = 0;
  for (int32_t i = 0; i < list.count(); ++i) {
    const CLinkEntry link = list[i];
    if (link.count > 0) {
      list[kept++] = link;
      continue;
    }
    if (link.previousCount != 0)
      disconnectEntry(destination, link);
  }
  list.setCount(kept);
  for (int32_t i = 0; i < list.count(); ++i)
    if (list[i].previousCount <= 0)
      connectEntry(destination, list[i]);
}

void CAudioProcess::acquireInstance(CEntry* entry) {
  auto* node = instances.find(entry);
  if (node != nullptr) {
    ++node->value;
    return;
  }
  instances[entry] = 1;
  if (entry == nullptr)
    return;
  if (CError* error = CAudioProcessDefBase::createProcess(entry->def, entry->instance, entry->fullName, context,
                                                          group, element, bufferPool, false, false)) {
    // A process whose creation failed has no instance; its links are
    // skipped.
    if (entry->instance != nullptr) {
      entry->instance->disconnectAll();
      delete entry->instance;
      entry->instance = nullptr;
    }
    report(ORV_ERROR(error, fullName));
  }
}

void CAudioProcess::releaseInstance(CEntry* entry) {
  auto* node = instances.find(entry);
  if (node == nullptr)
    return;
  if (node->value > 1) {
    --node->value;
    return;
  }
  instances.erase(node);
  if (entry == nullptr || entry->instance == nullptr)
    return;
  entry->instance->disconnectAll();
  delete entry->instance;
  entry->instance = nullptr;
}

void CAudioProcess::sequenceInstances() {
  CArray<CEntry*, 16> items;
  for (auto& node : instances)
    items.add(node.key);
  for (int32_t i = 0; i < items.count(); ++i)
    if (items[i] != nullptr)
      items[i]->sortIndex = -1;
  sequence.clear();
  int32_t done = 0;
  bool ownDone = false;
  for (bool marked = true; marked;) {
    marked = false;
    for (CEntry* item : items) {
      if (item == nullptr ? ownDone : item->sortIndex >= 0)
        continue;
      const CLinkList& inputs = item != nullptr ? item->inputs : ownOutputLinks;
      bool ready = true;
      for (const CLinkEntry& link : inputs)
        if (link.source != nullptr && link.source->sortIndex < 0)
          ready = false;
      if (!ready)
        continue;
      marked = true;
      ++done;
      if (item == nullptr) {
        ownDone = true;
        continue;
      }
      item->sortIndex = done;
      if (item->instance != nullptr)
        sequence.add(item->instance);
    }
  }
  if (done < items.count())
    reportLine("process seq err");
}

void CAudioProcess::report(CError* error) noexcept {
  if (plat::CThreadRole::isAudioThread() && context != nullptr) {
    context->errors.post(error);
    return;
  }
  logAndRelease(error);
}

void CAudioProcess::reportLine(const char* text) noexcept {
  if (plat::CThreadRole::isAudioThread() && context != nullptr) {
    context->errors.post(text, fullName);
    return;
  }
  if (fullName.isEmpty())
    log(text);
  else
    log(CString(text) + " // " + fullName);
}

} // namespace orv
