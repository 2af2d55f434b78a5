#include "Audio/CAudioProcessMB.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

// A destination combines at most this many links per channel, one per band.
constexpr int32_t kMaxBands = CAudioProcessBase::kMaxSourcesPerChannel;

// Rounds half away from zero, saturating; NaN gives 0.
int32_t roundValue(double v) noexcept {
  if (!(v == v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

CAudioProcessBase* processAt(const CAudioProcessMB::CPortProcesses& list, int32_t port) noexcept {
  return port >= 0 && port < list.count() ? list[port] : nullptr;
}

template <class A, class T>
void growTo(A& list, int32_t n, T value) {
  while (list.count() < n)
    list.add(value);
}

} // namespace

CAudioProcessBase* CAudioProcessDefBase::newMultibandProcess() { return new CAudioProcessMB(); }

CAudioProcessMB::CAudioProcessMB() { isLeaf = false; }

CAudioProcessMB::~CAudioProcessMB() {
  for (CBand* band : bands) {
    delete band->mod;
    band->mod = nullptr;
    for (CPortProcesses* list : {&band->lp, &band->pre, &band->hp})
      for (CAudioProcessBase*& p : *list) {
        delete p;
        p = nullptr;
      }
  }
  bands.clear();
}

// --- set-up

CError* CAudioProcessMB::init() {
  if (def->multibandFreqParam.isEmpty())
    return ORV_ERROR(nullptr, fullName,
                     "@orvstr_CAudioProcessMB_init_NoMBFreqParamDefined No 'multiband-freq-param' attribute defined.");
  if (def->multibandCountParam.isEmpty())
    return ORV_ERROR(nullptr, fullName,
                     "@orvstr_CAudioProcessMB_init_NoMBCountParamDefined No 'multiband-count-param' attribute "
                     "defined.");
  freqSlot = bindParamByName(CAudioProcessDefBaseInit::resolveName(def->multibandFreqParam, fullName), false, true);
  countSlot =
      bindParamByName(CAudioProcessDefBaseInit::resolveName(def->multibandCountParam, fullName), false, false);
  processList.clear();
  preDef = def->findProcessDef("multiband-pre");
  CAudioProcessDefBase* low = nullptr;
  if (CError* error = def->findObjectByAttr(low, CString("multiband-lp"), true))
    return ORV_ERROR(error, fullName);
  lpDef = low;
  hpDef = def->findProcessDef("multiband-hp");
  lpName = fullName + ".lp";
  hpName = fullName + ".hp";
  preName = fullName + ".pre";
  modName = fullName + ".mod";
  CStringArray parts;
  def->getAttrString("multiband-pt-ports").split(parts, ',', false, true);
  for (int32_t i = 0; i < parts.count(); ++i) {
    bool ok = false;
    const int32_t port = parts[i]->toInt(0, &ok);
    if (ok && port >= 0)
      passThroughPorts.add(port);
  }
  return nullptr;
}

// --- per block

void CAudioProcessMB::prepare() {
  // A failed init leaves no bands: port 0 passes through.
  if (lpDef == nullptr)
    return;
  if (!layoutChanged && freqSlot->mask == 0 && countSlot->mask == 0 && !planPending)
    return;
  if (!beginLookups()) {
    // The main thread holds the parameters: the bands stay as they are
    // for this block.
    planPending = true;
    return;
  }
  planPending = false;
  plan();
  endLookups();
}

void CAudioProcessMB::process() {
  gatherInputs();
  endBlock();
  for (CAudioProcessBase* p : processList)
    p->process();
}

void CAudioProcessMB::reset() {
  CAudioProcessBase::reset();
  for (CAudioProcessBase* p : processList)
    p->reset();
}

void CAudioProcessMB::disconnectAll() {
  for (CAudioProcessBase* p : processList)
    p->disconnectAll();
  CAudioProcessBase::disconnectAll();
}

// --- planning

void CAudioProcessMB::plan() {
  rebuildPortMask();
  // Ports that went are unwired from the last band to the first (a band
  // of a cascade hangs on the high part of the one before), new ports are
  // wired from the first to the last.
  for (int32_t b = bands.count() - 1; b >= 0; --b)
    wireBand(bands[b], false);
  for (CBand* band : bands)
    wireBand(band, true);
  setBandCount(plannedBands());
  rebuildProcessList();
}

int32_t CAudioProcessMB::plannedBands() const noexcept {
  const CAudioParamStorage& count = *countSlot->values;
  const int32_t countGroup = count.isSingleGroup ? 0 : group;
  double wantedValue = 1.0;
  if (count.getElementCount(countGroup) > 0)
    wantedValue = count.getGroup(countGroup)[0];
  else if (const double* d = count.getDefaultElement(0))
    wantedValue = *d;
  const int32_t wanted = std::min(roundValue(wantedValue), kMaxBands);

  const CAudioParamStorage& freqs = *freqSlot->values;
  const int32_t freqGroup = freqs.isSingleGroup ? 0 : group;
  const int32_t stored = freqs.getElementCount(freqGroup);
  const int32_t m = stored > 0 ? stored : freqs.getDefaultsCount();
  auto crossover = [&](int32_t e) {
    if (stored > 0)
      return freqs.getGroup(freqGroup)[int64_t(e) * freqs.elementSize];
    const double* d = freqs.getDefaultElement(e);
    return d != nullptr ? *d : 0.0;
  };
  int32_t planned = 1;
  double previous = 0.0;
  while (planned - 1 < m && planned < wanted) {
    const double f = crossover(planned - 1);
    if (!(f < sampleRate / 2 && f >= previous))
      break;
    previous = f;
    ++planned;
  }
  return planned;
}

void CAudioProcessMB::rebuildPortMask() {
  // Port 0, and every port that links feed: a port whose links went keeps
  // only the forwards to the bands, which go with it.
  int32_t highest = 0;
  for (const CAudioPort* port : ports)
    if (port == port0 || !port->sinks.isEmpty())
      highest = std::max(highest, port->number);
  portMask.clear();
  growTo(portMask, highest + 1, uint8_t(0));
  for (const CAudioPort* port : ports)
    if (port == port0 || !port->sinks.isEmpty())
      portMask[port->number] = 1;
}

bool CAudioProcessMB::isPassThrough(int32_t port) const noexcept { return passThroughPorts.indexOf(port) >= 0; }

void CAudioProcessMB::wireBand(CBand* band, bool adding) {
  const int32_t n = std::max(portMask.count(), band->portFlags.count());
  growTo(band->portFlags, n, uint8_t(0));
  for (CPortProcesses* list : {&band->lp, &band->pre, &band->hp})
    growTo(*list, n, static_cast<CAudioProcessBase*>(nullptr));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t wanted = i < portMask.count() ? portMask[i] : 0;
    if (wanted == band->portFlags[i] || (wanted != 0) != adding)
      continue;
    band->portFlags[i] = wanted;
    if (adding)
      wirePort(band, i);
    else
      unwirePort(band, i);
  }
  int32_t used = band->portFlags.count();
  while (used > 0 && band->portFlags[used - 1] == 0)
    --used;
  band->portFlags.setCount(used);
  for (CPortProcesses* list : {&band->lp, &band->pre, &band->hp}) {
    for (int32_t i = used; i < list->count(); ++i)
      destroyProcess((*list)[i]);
    list->setCount(std::min(used, list->count()));
  }
}

void CAudioProcessMB::wirePort(CBand* band, int32_t i) {
  CAudioProcessBase* mod = band->mod;
  const int32_t b = band->index;
  if (isPassThrough(i)) {
    if (mod != nullptr)
      forwardPort(i, mod, i);
    return;
  }
  if (hpDef == nullptr) {
    // Parallel: every band filters the input with its own low part, unless
    // it is the only band.
    if (band->last && b == 0) {
      if (mod != nullptr)
        forwardPort(i, mod, i);
      return;
    }
    CAudioProcessBase* lp = band->lp[i] = makeProcess(lpDef, lpName, b);
    if (lp == nullptr)
      return;
    forwardPort(i, lp, 0);
    if (mod != nullptr)
      lp->connectInput(mod, i, 0);
    return;
  }
  // Cascade: band 0 takes the input, every later band the high part of the
  // band before; the last band takes it unfiltered.
  CAudioProcessBase* feed = b > 0 ? processAt(bands[b - 1]->hp, i) : nullptr;
  if (band->last) {
    if (b == 0 && mod != nullptr)
      forwardPort(i, mod, i);
    else if (feed != nullptr && mod != nullptr)
      feed->connectInput(mod, i, 0);
    return;
  }
  CAudioProcessBase* lp = band->lp[i] = makeProcess(lpDef, lpName, b);
  CAudioProcessBase* hp = band->hp[i] = makeProcess(hpDef, hpName, b);
  for (CAudioProcessBase* target : {lp, hp}) {
    if (target == nullptr)
      continue;
    if (b == 0)
      forwardPort(i, target, 0);
    else if (feed != nullptr)
      feed->connectInput(target, 0, 0);
  }
  CAudioProcessBase* pre = preDef != nullptr ? band->pre[i] = makeProcess(preDef, preName, b) : nullptr;
  if (lp != nullptr && pre != nullptr)
    lp->connectInput(pre, 0, 0);
  CAudioProcessBase* tail = pre != nullptr ? pre : lp;
  if (tail != nullptr && mod != nullptr)
    tail->connectInput(mod, i, 0);
}

void CAudioProcessMB::unwirePort(CBand* band, int32_t i) {
  CAudioProcessBase* mod = band->mod;
  const int32_t b = band->index;
  CAudioProcessBase* lp = processAt(band->lp, i);
  CAudioProcessBase* pre = processAt(band->pre, i);
  CAudioProcessBase* hp = processAt(band->hp, i);
  if (isPassThrough(i)) {
    if (mod != nullptr)
      unforwardPort(i, mod, i);
  } else if (hpDef == nullptr) {
    if (band->last && b == 0) {
      if (mod != nullptr)
        unforwardPort(i, mod, i);
    } else if (lp != nullptr) {
      if (mod != nullptr)
        lp->disconnectInput(mod, i, 0);
      unforwardPort(i, lp, 0);
    }
  } else {
    CAudioProcessBase* feed = b > 0 ? processAt(bands[b - 1]->hp, i) : nullptr;
    if (band->last) {
      if (b == 0 && mod != nullptr)
        unforwardPort(i, mod, i);
      else if (feed != nullptr && mod != nullptr)
        feed->disconnectInput(mod, i, 0);
    } else {
      CAudioProcessBase* tail = pre != nullptr ? pre : lp;
      if (tail != nullptr && mod != nullptr)
        tail->disconnectInput(mod, i, 0);
      if (lp != nullptr && pre != nullptr)
        lp->disconnectInput(pre, 0, 0);
      for (CAudioProcessBase* target : {lp, hp}) {
        if (target == nullptr)
          continue;
        if (b == 0)
          unforwardPort(i, target, 0);
        else if (feed != nullptr)
          feed->disconnectInput(target, 0, 0);
      }
    }
  }
  for (CPortProcesses* list : {&band->lp, &band->pre, &band->hp})
    if (i < list->count())
      destroyProcess((*list)[i]);
}

// --- bands

void CAudioProcessMB::setBandCount(int32_t count) {
  const int32_t current = bands.count();
  if (count == current)
    return;
  if (count < current) {
    const int32_t keep = count < 2 || hpDef != nullptr ? count - 1 : count;
    while (bands.count() > keep)
      removeLastBand();
    if (count == 1 || hpDef != nullptr)
      appendBand(true);
    return;
  }
  if (current == 1 || (hpDef != nullptr && current > 0))
    removeLastBand();
  while (bands.count() < count)
    appendBand(bands.count() == count - 1);
}

void CAudioProcessMB::appendBand(bool last) {
  CBand* band = bands.addNew();
  band->index = bands.count() - 1;
  band->last = last;
  band->mod = makeProcess(def, modName, band->index);
  wireBand(band, true);
  if (band->mod != nullptr)
    addOutputProvider(band->mod);
}

void CAudioProcessMB::removeLastBand() {
  CBand* band = bands.last();
  for (int32_t i = band->portFlags.count() - 1; i >= 0; --i)
    if (band->portFlags[i] != 0)
      unwirePort(band, i);
  if (band->mod != nullptr)
    removeOutputProvider(band->mod);
  destroyProcess(band->mod);
  for (CPortProcesses* list : {&band->lp, &band->pre, &band->hp})
    for (CAudioProcessBase*& p : *list)
      destroyProcess(p);
  bands.removeAt(bands.count() - 1);
}

void CAudioProcessMB::rebuildProcessList() {
  processList.clear();
  for (const CBand* band : bands) {
    for (const CPortProcesses* list : {&band->lp, &band->pre, &band->hp})
      for (CAudioProcessBase* p : *list)
        if (p != nullptr)
          processList.add(p);
    if (band->mod != nullptr)
      processList.add(band->mod);
  }
}

// --- band processes

CAudioProcessBase* CAudioProcessMB::makeProcess(const CAudioProcessDefBase* definition, const CString& name,
                                                int32_t bandElement) {
  CAudioProcessBase* made = nullptr;
  if (CError* error = CAudioProcessDefBase::createProcess(definition, made, name, context, group, bandElement,
                                                          bufferPool, true, true)) {
    // Without its process the band leaves that path out.
    destroyProcess(made);
    report(ORV_ERROR(error, fullName));
  }
  return made;
}

void CAudioProcessMB::destroyProcess(CAudioProcessBase*& process) {
  if (process == nullptr)
    return;
  process->disconnectAll();
  delete process;
  process = nullptr;
}

void CAudioProcessMB::report(CError* error) noexcept {
  if (plat::CThreadRole::isAudioThread() && context != nullptr) {
    context->errors.post(error);
    return;
  }
  logAndRelease(error);
}

} // namespace orv
