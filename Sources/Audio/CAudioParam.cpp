#include "Audio/CAudioParam.h"

#include <cstring>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamChangeNode.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamEnumTarget.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/CAudioParamUndoCapture.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CStringArray.h"
#include "Core/CWriteSeqBuffer.h"
#include "Platform/CSpinLockGuard.h"
#include "Platform/CThreadSlots.h"

namespace orv {

namespace {

// The information is read-only once its definition is built.
CAudioParamInfo* definitionInfo(CObject* object) noexcept {
  const auto* definition = dynamic_cast<const CAudioParamDef*>(object);
  return definition != nullptr ? const_cast<CAudioParamInfo*>(&definition->getInfo()) : nullptr;
}

CAudioParamInfo* (*sDefinitionInfo)(CObject*) = &definitionInfo;

bool startsWith(const CString& text, const CString& prefix) noexcept {
  if (text.length() < prefix.length())
    return false;
  for (int32_t i = 0; i < prefix.length(); ++i)
    if (text.charAt(i) != prefix.charAt(i))
      return false;
  return true;
}

// Copies element e of the defaults row of from into out (elementSize doubles,
// zeros past the row's components or without a row).
void copyDefaultElement(const CAudioParamStorage& from, int32_t e, double* out, int32_t elementSize) noexcept {
  const double* d = from.getDefaultElement(e);
  for (int32_t c = 0; c < elementSize; ++c)
    out[c] = d != nullptr && c < from.elementSize ? d[c] : 0.0;
}

// What a thread holds of the layer and what waits for it to let go, in a
// slot held while the thread is inside the layer or runs what waited (no
// thread-local, so that a thread's first parameter lock allocates nothing and
// the module needs no static TLS: see CThreadSlots).
struct CLayerState {
  int32_t depth = 0;
  bool running = false;
  CAudioParam::CDeferredTask* first = nullptr;
  CAudioParam::CDeferredTask* last = nullptr;
};

constinit plat::CThreadSlots<CLayerState> sLayers{};

} // namespace

// --- deferred tasks and layer mutexes

CAudioParam::CDeferredTask::~CDeferredTask() {
  if (!isQueued())
    return;
  CLayerState* state = sLayers.find();
  if (state == nullptr)
    return;
  CDeferredTask* previous = nullptr;
  for (CDeferredTask* t = state->first; t != nullptr; previous = t, t = t->next) {
    if (t != this)
      continue;
    (previous != nullptr ? previous->next : state->first) = next;
    if (state->last == this)
      state->last = previous;
    return;
  }
}

void CAudioParam::CDeferredTask::post() {
  CLayerState& state = sLayers.take();
  if (!queued.exchange(true, std::memory_order_acq_rel)) {
    next = nullptr;
    (state.last != nullptr ? state.last->next : state.first) = this;
    state.last = this;
  }
  if (state.depth == 0) {
    // Run as if a layer lock had just been released.
    ++state.depth;
    leaveLayer();
  }
}

void CAudioParam::enterLayer() noexcept { ++sLayers.take().depth; }

void CAudioParam::leaveLayer() {
  CLayerState& state = sLayers.take();
  if (--state.depth > 0 || state.running)
    return;
  state.running = true;
  while (CDeferredTask* task = state.first) {
    state.first = task->next;
    if (state.first == nullptr)
      state.last = nullptr;
    task->next = nullptr;
    // Cleared first: a change made while it runs posts it again.
    task->queued.store(false, std::memory_order_release);
    task->run();
  }
  state.running = false;
  sLayers.giveBack();
}

int32_t CAudioParam::getLayerDepth() noexcept {
  const CLayerState* state = sLayers.find();
  return state != nullptr ? state->depth : 0;
}

void CAudioParam::CLayerMutex::lock() noexcept {
  mutex.lock();
  enterLayer();
}

void CAudioParam::CLayerMutex::unlock() {
  mutex.unlock();
  leaveLayer();
}

// --- lock

CAudioParam::CLock::CLock(CAudioParam* p, CLock* borrowed) noexcept { acquire(p, borrowed); }

void CAudioParam::CLock::acquire(CAudioParam* p, CLock* borrowed) noexcept {
  param = p;
  if (borrowed != nullptr) {
    outer = borrowed->outer != nullptr ? borrowed->outer : borrowed;
    return;
  }
  if (param == nullptr)
    return;
  if (param->collector != nullptr) {
    param->collector->enterBatch();
    if (param->isChained()) {
      param->collector->lockChains();
      chained = true;
      enterLayer();
      return;
    }
  }
  // The audio thread takes parameter locks by tryAcquire only; a filter
  // chain's lock it already holds is taken again above.
  ORV_ASSERT_NOT_AUDIO_THREAD();
  param->mutex.lock();
  enterLayer();
}

bool CAudioParam::CLock::tryAcquire(CAudioParam* p) noexcept {
  if (p == nullptr || param != nullptr)
    return false;
  if (p->collector != nullptr && p->isChained()) {
    if (!p->collector->tryLockChains())
      return false;
    chained = true;
  } else if (!p->mutex.tryLock()) {
    return false;
  }
  param = p;
  outer = nullptr;
  if (p->collector != nullptr)
    p->collector->enterBatch();
  enterLayer();
  return true;
}

void CAudioParam::CLock::unlock() noexcept {
  if (outer != nullptr || param == nullptr)
    return;
  CAudioParam* p = param;
  param = nullptr;
  if (chained) {
    chained = false;
    p->collector->unlockChains();
  } else {
    p->mutex.unlock();
  }
  if (p->collector != nullptr)
    p->collector->leaveBatch(0);
  leaveLayer();
}

// --- parameter

CAudioParam::CAudioParam() noexcept : name(&emptyString) {}

CAudioParam::~CAudioParam() = default;

void CAudioParam::setDefinitionInfoLookup(CAudioParamInfo* (*lookup)(CObject* definition)) noexcept {
  sDefinitionInfo = lookup != nullptr ? lookup : &definitionInfo;
}

void CAudioParam::attach(COwner* owner, const CString* fullName) noexcept {
  collector = owner;
  name = fullName != nullptr ? fullName : &emptyString;
}

bool CAudioParam::isCaptured() const noexcept {
  return info != nullptr && (info->isStorable || info->isPersistent);
}

CAudioParamChange CAudioParam::makeChange(int32_t group, int32_t start, int32_t count, bool truncate,
                                          const double* data, const CAudioParamStorage& from) noexcept {
  CAudioParamChange c;
  c.group = group;
  c.start = start;
  c.count = count;
  c.truncate = truncate;
  c.source = this;
  c.setFormat(from.getFormat());
  c.values = data;
  c.items = &from.items;
  return c;
}

void CAudioParam::setValues(const CAudioParamChange& change, CLock* lock, const CAudioParamChangeContext& context) {
  CLock k(this, lock);
  if (change.group >= 0 && change.group < CAudioParamChange::kMaxGroups) {
    const int32_t cur = values.getElementCount(change.group);
    if (change.start > cur) {
      setValuesFilled(change, cur, k, context);
      return;
    }
  }
  if (context.undo != nullptr && isCaptured()) {
    context.undo->captureBefore(*name, change.group, values, false);
    values.assign(change);
    context.undo->captureAfter(*name, change.group, values, false);
  } else {
    values.assign(change);
  }
  deliver(change, k, context, change.source, true);
}

void CAudioParam::setValuesFilled(const CAudioParamChange& change, int32_t cur, CLock& lock,
                                  const CAudioParamChangeContext& context) {
  const int32_t gap = change.start - cur;
  const int32_t esize = change.elementSize > 0 ? change.elementSize : 1;
  const int64_t total = (int64_t(change.count) + gap) * esize;
  if (change.count < 0 || total > CAudioParamChange::kMaxRunValues)
    return;
  CArray<double, 8> buffer;
  buffer.setCount(int32_t(total));
  if (change.count > 0 && change.values != nullptr)
    std::memcpy(buffer.items() + int64_t(gap) * esize, change.values,
                size_t(int64_t(change.count) * esize) * sizeof(double));
  else if (change.count > 0)
    std::memset(buffer.items() + int64_t(gap) * esize, 0, size_t(int64_t(change.count) * esize) * sizeof(double));

  CAudioParamChange filled = change;
  filled.start = cur;
  filled.count = change.count + gap;
  filled.values = buffer.items();
  CAudioParamData items;
  if (change.dataType != CAudioParamFormat::kFloat) {
    if (change.items != nullptr)
      items.assign(*change.items);
    for (int32_t e = cur; e < change.start; ++e) {
      const double* d = values.getDefaultElement(e);
      const int32_t id = d != nullptr ? CAudioParamStorage::toItemId(*d) : 0;
      buffer[e - cur] = items.addItemOrEmpty(id, &values.items, change.dataType);
    }
    filled.items = &items;
  } else {
    for (int32_t e = cur; e < change.start; ++e)
      copyDefaultElement(values, e, buffer.items() + int64_t(e - cur) * esize, esize);
  }
  setValues(filled, &lock, context);
}

void CAudioParam::deliver(const CAudioParamChange& change, CLock& lock, const CAudioParamChangeContext& context,
                          const void* origin, bool withRegistry) {
  if (context.fromAudio) {
    deliverFromAudio(change, lock, context);
    return;
  }
  if (context.deferred != nullptr)
    context.deferred->append(new CAudioParamChangeNode(this, change));
  else if (collector != nullptr)
    collector->notifyParamChange(this, change, context.immediate);
  if (withRegistry && enumRegistry != nullptr)
    enumRegistry->onEnumeratedChange(change, context);
  if (collector != nullptr) {
    CChangeRecord record;
    record.origin = origin;
    record.change = &change;
    record.lock = &lock;
    record.context = &context;
    collector->notifyChange(this, record);
  }
  // A filter added during the walk is reached too.
  for (int32_t i = 0; i < filters.count(); ++i)
    filters[i]->onSourceChange(lock, change, context);
}

void CAudioParam::deliverFromAudio(const CAudioParamChange& change, CLock& lock,
                                   const CAudioParamChangeContext& context) {
  if (collector != nullptr) {
    collector->notifyParamChange(this, change, true);
    pendingSource.store(change.source, std::memory_order_relaxed);
    pendingDelivery.store(true, std::memory_order_release);
    collector->markPending();
  }
  for (int32_t i = 0; i < filters.count(); ++i)
    filters[i]->onSourceChange(lock, change, context);
}

void CAudioParam::deliverPending(CLock& lock) {
  ORV_ASSERT_MAIN_THREAD();
  if (!pendingDelivery.exchange(false, std::memory_order_acq_rel) || collector == nullptr)
    return;
  void* source = pendingSource.load(std::memory_order_relaxed);
  const CAudioParamChangeContext context;
  for (int32_t g = 0; g < values.getGroupCount(); ++g) {
    const int32_t n = values.getElementCount(g);
    CAudioParamChange c = makeChange(g, 0, n, true, n > 0 ? values.getGroup(g) : nullptr, values);
    c.source = source;
    if (enumRegistry != nullptr)
      enumRegistry->onEnumeratedChange(c, context);
    CChangeRecord record;
    record.origin = source;
    record.change = &c;
    record.lock = &lock;
    record.context = &context;
    collector->notifyChange(this, record);
  }
}

void CAudioParam::setValue(int32_t group, void* source, CLock* lock, double value) {
  CLock k(this, lock);
  if (!values.hasFormat || values.dataType != CAudioParamFormat::kFloat || values.elementSize != 1)
    return;
  CAudioParamChange c = makeChange(group, 0, 1, true, &value, values);
  c.source = source != nullptr ? source : this;
  setValues(c, &k, CAudioParamChangeContext());
}

void CAudioParam::setString(int32_t group, int32_t element, const CString& text, void* source, CLock* lock,
                            const CAudioParamChangeContext& context) {
  CAudioParamData table;
  const double id = table.addString(text);
  setItem(group, element, id, table, CAudioParamFormat::kString, source, lock, context);
}

void CAudioParam::setRaw(int32_t group, int32_t element, CByteArray& bytes, void* source, CLock* lock,
                         const CAudioParamChangeContext& context) {
  CAudioParamData table;
  const double id = table.addRaw(bytes);
  setItem(group, element, id, table, CAudioParamFormat::kRaw, source, lock, context);
}

void CAudioParam::setItem(int32_t group, int32_t element, const double& id, CAudioParamData& table, int32_t dataType,
                          void* source, CLock* lock, const CAudioParamChangeContext& context) {
  CLock k(this, lock);
  if (info == nullptr || info->dataType != dataType)
    return;
  CAudioParamChange c;
  c.group = group;
  c.start = element;
  c.count = 1;
  c.truncate = false;
  c.source = source != nullptr ? source : this;
  c.setFormat(info->getFormat());
  c.values = &id;
  c.items = &table;
  setValues(c, &k, context);
}

const CString& CAudioParam::getString(int32_t group, int32_t element) const noexcept {
  if (info == nullptr || info->dataType != CAudioParamFormat::kString)
    return emptyString;
  double v = 0.0;
  if (values.hasFormat) {
    if (element >= 0 && element < values.getElementCount(group)) {
      v = values.getGroup(group)[element];
    } else if (const double* d = values.getDefaultElement(element)) {
      v = *d;
    }
  }
  return values.items.getString(CAudioParamStorage::toItemId(v));
}

void CAudioParam::setDefaults(int32_t group, int32_t element, CLock* lock, const CAudioParamChangeContext& context,
                              bool firstDefault) {
  CLock k(this, lock);
  if (info == nullptr || group < -1 || group >= values.getGroupCount())
    return;
  // An empty write needs a format the values accept.
  const CAudioParamStorage& groupsFrom = defaults.hasFormat ? defaults : values;
  auto wholeGroup = [&](int32_t g) {
    const int32_t n = defaults.hasFormat ? defaults.getElementCount(g) : 0;
    const CAudioParamChange c = makeChange(g, 0, n, true, n > 0 ? defaults.getGroup(g) : nullptr, groupsFrom);
    setValues(c, &k, context);
  };
  if (group < 0) {
    const int32_t n = values.getGroupCount() > defaults.getGroupCount() ? values.getGroupCount()
                                                                        : defaults.getGroupCount();
    for (int32_t g = 0; g < n; ++g)
      wholeGroup(g);
    return;
  }
  if (element < 0) {
    wholeGroup(group);
    return;
  }
  // The elements before it come from the defaults row with the same write
  // (setValues fills a gap), so a far element costs one write, not one each.
  CArray<double, 8> element0;
  element0.setCount(values.elementSize > 0 ? values.elementSize : 1);
  const int32_t g = firstDefault ? 0 : group;
  const int32_t e = firstDefault ? 0 : element;
  if (defaults.hasFormat && defaults.getElementCount(g) >= e + 1) {
    const double* at = defaults.getGroup(g) + int64_t(e) * defaults.elementSize;
    setValues(makeChange(group, element, 1, false, at, defaults), &k, context);
  } else {
    copyDefaultElement(values, e, element0.items(), element0.count());
    setValues(makeChange(group, element, 1, false, element0.items(), values), &k, context);
  }
}

void CAudioParam::logUnexpected(const char* text, int32_t element, int32_t expected, bool withParam) const {
  CString line(text);
  line += CString::fromInt(element);
  line += " (expected ";
  line += CString::fromInt(expected);
  line += withParam ? "), param '" : ").";
  if (withParam) {
    line += *name;
    line += "'.";
  }
  if (!name->isEmpty()) {
    line += " // ";
    line += *name;
  }
  log(line);
}

void CAudioParam::loadValues(int32_t group, int32_t element, bool truncate, CLock* lock,
                             const CAudioParamChangeContext& context) {
  CLock k(this, lock);
  if (info == nullptr)
    return;
  const CAudioParamStorage& infoDefaults = info->defaultStorage;
  const int32_t rowCount = values.getDefaultsCount();
  const double* row = values.defaultsRow.items();
  const int32_t esize = values.elementSize > 0 ? values.elementSize : 1;
  CArray<double, 8> first;
  first.setCount(esize);
  auto whole = [&](const CAudioParamStorage& from, int32_t count, const double* data) {
    CAudioParamChange c = makeChange(CAudioParamChange::kWholeStorage, 0, count, true, data, from);
    if (!from.hasFormat)
      c.setFormat(info->getFormat());
    return c;
  };

  if (group < 0) {
    const int32_t n = values.getGroupCount() > 1 ? values.getGroupCount() : 1;
    for (int32_t g = 0; g < n; ++g)
      setValues(g == 0 ? makeChange(0, 0, rowCount, true, row, values) : makeChange(g, 0, 0, true, nullptr, values),
                &k, context);
    return;
  }
  if (element == -1) {
    if (group == 0)
      setValues(makeChange(0, 0, rowCount, true, row, values), &k, context);
    else if (group == CAudioParamChange::kWholeStorage)
      setValues(whole(infoDefaults, infoDefaults.getElementCount(0), infoDefaults.getGroup(0)), &k, context);
    else
      setValues(makeChange(group, 0, 0, true, nullptr, values), &k, context);
    return;
  }
  if (group != CAudioParamChange::kWholeStorage) {
    if (element < 0)
      return;
    copyDefaultElement(values, 0, first.items(), esize);
    setValues(makeChange(group, element, 1, truncate, first.items(), values), &k, context);
    return;
  }
  if (element <= 0) {
    const int32_t isize = infoDefaults.hasFormat ? infoDefaults.elementSize : info->elementSize;
    CArray<double, 8> value;
    value.setCount(isize > 0 ? isize : 1);
    if (infoDefaults.getElementCount(0) > 0)
      std::memcpy(value.items(), infoDefaults.getGroup(0), size_t(value.count()) * sizeof(double));
    else
      copyDefaultElement(infoDefaults, 0, value.items(), value.count());
    setValues(whole(infoDefaults, 1, value.items()), &k, context);
    return;
  }
  if (element != rowCount) {
    logUnexpected("Unexpected Element ", element, rowCount, true);
    return;
  }
  // One more element of the whole storage: the row, then the information's
  // default of that element.
  const int32_t isize = info->elementSize > 0 ? info->elementSize : 1;
  CArray<double, 8> extended;
  extended.setCount((rowCount + 1) * isize);
  for (int32_t e = 0; e < rowCount; ++e)
    copyDefaultElement(values, e, extended.items() + int64_t(e) * isize, isize);
  const int32_t from = infoDefaults.getElementCount(0) > rowCount ? rowCount : 0;
  double* added = extended.items() + int64_t(rowCount) * isize;
  if (infoDefaults.getElementCount(0) > from) {
    const double* d = infoDefaults.getGroup(0) + int64_t(from) * infoDefaults.elementSize;
    for (int32_t c = 0; c < isize; ++c)
      added[c] = c < infoDefaults.elementSize ? d[c] : 0.0;
  } else {
    for (int32_t c = 0; c < isize; ++c)
      added[c] = 0.0;
  }
  CAudioParamData table;
  CAudioParamChange c;
  c.group = CAudioParamChange::kWholeStorage;
  c.start = 0;
  c.count = rowCount + 1;
  c.truncate = true;
  c.source = this;
  c.setFormat(info->getFormat());
  c.values = extended.items();
  c.items = &values.items;
  if (info->dataType != CAudioParamFormat::kFloat) {
    table.assign(values.items);
    *added = table.addItemOrEmpty(CAudioParamStorage::toItemId(*added), &infoDefaults.items, info->dataType);
    c.items = &table;
  }
  setValues(c, &k, context);
}

void CAudioParam::saveValues(CByteArray& out, CLock* lock, int32_t group) {
  CLock k(this, lock);
  CWriteSeqBuffer buffer;
  if (CError* err = buffer.writeString(info != nullptr ? info->fullName : emptyString))
    logAndRelease(ORV_ERROR(err, *name));
  if (CError* err = values.save(buffer, group))
    logAndRelease(ORV_ERROR(err, *name));
  buffer.getData(out);
}

CError* CAudioParam::load(const CByteArray& blob, CLock* lock, bool defaultsOnly,
                          const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate) {
  return load(blob.data(), blob.length(), lock, defaultsOnly, context, group, element, truncate);
}

CError* CAudioParam::load(const void* blob, int32_t size, CLock* lock, bool defaultsOnly,
                          const CAudioParamChangeContext& context, int32_t group, int32_t element, bool truncate) {
  CLock k(this, lock);
  if (CError* err = loadLocked(blob, size, k, defaultsOnly, context, group, element, truncate))
    return ORV_ERROR(err, *name);
  return nullptr;
}

CError* CAudioParam::loadLocked(const void* blob, int32_t size, CLock& k, bool defaultsOnly,
                                const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                bool truncate) {
  CMemoryReader in(blob, size > 0 ? size : 0);
  CString writer;
  if (CError* err = in.readString(writer))
    return err;

  if (defaultsOnly) {
    if (CError* err = defaults.load(in))
      return err;
    if (info != nullptr)
      defaults.clampToRange(*info);
    return nullptr;
  }

  if (group == -1) {
    const int32_t before = values.getGroupCount();
    if (context.undo != nullptr)
      for (int32_t g = 0; g < before; ++g)
        context.undo->captureBefore(*name, g, values, false);
    if (CError* err = values.load(in))
      return err;
    if (info != nullptr)
      values.clampToRange(*info);
    const int32_t after = values.getGroupCount();
    if (context.undo != nullptr) {
      for (int32_t g = before; g < after; ++g)
        context.undo->captureBefore(*name, g, values, true);
      for (int32_t g = 0; g < after; ++g)
        context.undo->captureAfter(*name, g, values, false);
      for (int32_t g = after; g < before; ++g)
        context.undo->captureAfter(*name, g, values, true);
    }
    for (int32_t g = 0; g < after; ++g)
      deliver(makeChange(g, 0, values.getElementCount(g), true, values.getGroup(g), values), k, context, this, true);
    for (int32_t g = after; g < before; ++g)
      deliver(makeChange(g, 0, 0, true, nullptr, values), k, context, this, false);
    return nullptr;
  }

  CAudioParamStorage read;
  read.setFormat(info != nullptr ? info->getFormat() : values.getFormat());
  if (CError* err = read.load(in))
    return err;
  if (info != nullptr)
    read.clampToRange(*info);
  if (!read.hasFormat || read.getGroupCount() < 1 || read.getElementCount(0) < 1) {
    loadValues(group, element, truncate, &k, context);
    return nullptr;
  }
  const double* firstGroup = read.getGroup(0);
  if (element == -1) {
    setValues(makeChange(group, 0, read.getElementCount(0), true, firstGroup, read), &k, context);
  } else if (group != CAudioParamChange::kWholeStorage) {
    setValues(makeChange(group, element, 1, truncate, firstGroup, read), &k, context);
  } else if (element <= 0) {
    setValues(makeChange(group, 0, 1, true, firstGroup, read), &k, context);
  } else {
    const int32_t n = values.getDefaultsCount();
    if (element != n) {
      logUnexpected("Unexpected LoadElement ", element, n, false);
      return nullptr;
    }
    const int32_t esize = read.elementSize > 0 ? read.elementSize : 1;
    CArray<double, 8> extended;
    extended.setCount((n + 1) * esize);
    for (int32_t e = 0; e < n; ++e) {
      double* at = extended.items() + int64_t(e) * esize;
      copyDefaultElement(values, e, at, esize);
      if (read.hasItems())
        *at = read.items.addItemOrEmpty(CAudioParamStorage::toItemId(*at), &values.items, read.dataType);
    }
    std::memcpy(extended.items() + int64_t(n) * esize, firstGroup, size_t(esize) * sizeof(double));
    setValues(makeChange(CAudioParamChange::kWholeStorage, 0, n + 1, true, extended.items(), read), &k, context);
  }
  return nullptr;
}

void CAudioParam::setInfo(CAudioParamInfo* newInfo, CLock* lock, const CAudioParamChangeContext& context) {
  CLock k(this, lock);
  if (newInfo == info)
    return;
  if (info != nullptr && newInfo != nullptr && info->fullName == newInfo->fullName &&
      info->getFormat() == newInfo->getFormat())
    return;
  info = newInfo;
  enumRegistry = nullptr;
  if (info == nullptr)
    return;
  if (!info->registryName.isEmpty() && info->elementSize == 1 && info->dataType == CAudioParamFormat::kFloat &&
      collector != nullptr)
    enumRegistry = collector->findEnumTarget(info->registryName);

  CAudioParamChangeContext passOn;
  passOn.deferred = context.deferred;
  passOn.immediate = context.immediate;
  const CAudioParamStorage& from = info->defaultStorage;
  // Without default values the storages still take the format.
  const int32_t groupCount = from.getGroupCount() > 0 ? from.getGroupCount() : 1;
  for (int32_t g = 0; g < groupCount; ++g) {
    CAudioParamChange c = makeChange(g == 0 ? CAudioParamChange::kWholeStorage : g, 0, from.getElementCount(g), true,
                                     from.getGroup(g), from);
    c.setFormat(info->getFormat());
    setValues(c, &k, passOn);
    defaults.assign(c);
  }
}

bool CAudioParam::resolveInfo(const CStringArray& from, const CStringArray& to, CLock* lock,
                              const CAudioParamChangeContext& context) {
  CLock k(this, lock);
  if (info != nullptr)
    return true;
  CObject* root = CObject::getSharedRoot();
  if (root == nullptr)
    return false;
  const int32_t n = from.count() < to.count() ? from.count() : to.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!startsWith(*name, *from[i]))
      continue;
    CString path(*to[i]);
    path.appendRange(*name, from[i]->length(), name->length() - from[i]->length());
    if (CAudioParamInfo* found = sDefinitionInfo(root->findObject(path))) {
      setInfo(found, &k, context);
      return true;
    }
  }
  return false;
}

void CAudioParam::addFilter(CDownstream* filter, CLock& lock) {
  if (filter == nullptr)
    return;
  filters.add(filter);
  if (info == nullptr)
    return;
  CAudioParamChangeContext replay;
  replay.immediate = true;
  const CAudioParamStorage& infoDefaults = info->defaultStorage;
  CAudioParamChange whole = makeChange(CAudioParamChange::kWholeStorage, 0, infoDefaults.getDefaultsCount(), true,
                                       infoDefaults.defaultsRow.items(), infoDefaults);
  whole.setFormat(info->getFormat());
  filter->onSourceChange(lock, whole, replay);
  for (int32_t g = 0; g < values.getGroupCount(); ++g) {
    const int32_t n = values.getElementCount(g);
    filter->onSourceChange(lock, makeChange(g, 0, n, true, n > 0 ? values.getGroup(g) : nullptr, values), replay);
  }
}

void CAudioParam::removeFilter(CDownstream* filter, CLock& lock) noexcept {
  (void)lock;
  for (int32_t i = 0; i < filters.count(); ++i)
    if (filters[i] == filter) {
      filters.removeAt(i);
      return;
    }
}

CAudioParamSubscriber* CAudioParam::subscribe(const CAudioParamStorage** out, uint8_t* dirty, uint32_t* mask,
                                              int32_t group, int32_t element) {
  if (collector == nullptr)
    return nullptr;
  plat::CSpinLockGuard guard(collector->getSubscriberLock());
  CAudioParamSubscriber* s = collector->newSubscriber();
  s->param = this;
  s->dirty = dirty;
  s->mask = mask;
  s->group = group;
  s->element = element;
  s->previous = lastSubscriber;
  s->next = nullptr;
  s->ownerNext = nullptr;
  if (lastSubscriber != nullptr)
    lastSubscriber->next = s;
  else
    firstSubscriber = s;
  lastSubscriber = s;
  if (mask != nullptr)
    *mask = subscriberMask(audioCopy, group);
  if (out != nullptr)
    *out = &audioCopy;
  return s;
}

void CAudioParam::unsubscribe(CAudioParamSubscriber* record) noexcept {
  if (record == nullptr || collector == nullptr || record->param != this)
    return;
  plat::CSpinLockGuard guard(collector->getSubscriberLock());
  if (record->previous != nullptr)
    record->previous->next = record->next;
  else
    firstSubscriber = record->next;
  if (record->next != nullptr)
    record->next->previous = record->previous;
  else
    lastSubscriber = record->previous;
  collector->freeSubscriber(record);
}

uint32_t CAudioParam::subscriberMask(const CAudioParamStorage& audioCopy, int32_t group) noexcept {
  if (!audioCopy.hasFormat)
    return 0;
  const int32_t n = audioCopy.getGroupCount();
  if (group == -1)
    return n >= 32 ? ~uint32_t(0) : (uint32_t(1) << n) - 1;
  if (group >= 0 && group < n && group < 32)
    return uint32_t(1) << group;
  return 0;
}

void CAudioParam::addNamingRegistry(CAudioParamRegistry* registry) {
  registryMutex.lock();
  bool present = false;
  for (CAudioParamRegistry* r : registries)
    present = present || r == registry;
  if (!present)
    registries.add(registry);
  registryMutex.unlock();
}

void CAudioParam::removeNamingRegistry(CAudioParamRegistry* registry) noexcept {
  registryMutex.lock();
  for (int32_t i = 0; i < registries.count(); ++i)
    if (registries[i] == registry) {
      registries.removeAt(i);
      break;
    }
  registryMutex.unlock();
}

void CAudioParam::getNamingRegistries(CArray<CAudioParamRegistry*, 4>& out) const {
  registryMutex.lock();
  out = registries;
  registryMutex.unlock();
}

} // namespace orv
