#include "UI/CVizExchange.h"

#include <cmath>
#include <limits>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataFactory.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Platform/CClock.h"
#include "UI/CVizListener.h"

namespace orv {

namespace {

int64_t now() noexcept {
  return int64_t(plat::CClock::nowNanos());
}

// A count of items of at least itemBytes each that the bytes left can hold.
CError* checkCount(CInputStream& in, int32_t count, int32_t itemBytes, const char* what) {
  const int64_t left = CInputStream::bytesLeft(in);
  if (count < 0 || (left >= 0 && int64_t(count) * itemBytes > left))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CVizExchange_checkCount_Bad Visualisation %1 count %2 does not fit the message (%3 "
                     "bytes left).",
                     CString(what), CString::fromInt(count), CString::fromInt64(left));
  return nullptr;
}

} // namespace

CVizExchange::CVizExchange() noexcept
  : lastTickTime(now()), lastMessageTime(-std::numeric_limits<double>::infinity()) {}

CVizExchange::~CVizExchange() {
  dropPending();
  for (auto& slot : slots)
    for (auto& entry : slot.value.entries)
      if (entry.key->vizHost == this)
        entry.key->vizHost = nullptr;
}

CError* CVizExchange::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  fps = std::fmax(getAttrDouble("fps"), 1.0);
  requestRate = fps;
  tickPeriod = tickPeriodSlow = 1.0 / fps;
  interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
  interfaceClient.isRequired = true;
  vizActive = true;
  CAudioInterfaceClient* client = interfaceClient.get();
  // Logged once here, not at every tick.
  interfaceClient.isRequired = false;
  if (client != nullptr) {
    client->setVizProcessor(this);
    client->requestExportSlotNames();
  }
  return nullptr;
}

void CVizExchange::deinit() {
  if (CAudioInterfaceClient* client = interfaceClient.get())
    if (client->getVizProcessor() == this)
      client->setVizProcessor(nullptr);
  for (auto& slot : slots)
    for (auto& entry : slot.value.entries)
      unlistenEntry(entry.value);
  closed = true;
  CObject::deinit();
}

// --- timer

CError* CVizExchange::attrFps(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || !(v >= 1.0))
    v = 1.0;
  fps = v;
  double timeout = getAttrDouble("inactive-timeout");
  if (!(timeout >= 0.01))
    timeout = 0.5;
  inactiveTicks = CAttrValue::roundToInt(std::ceil(timeout * fps));
  if (timer != nullptr) {
    if (CError* err = timer->setAttrDouble(CString("fps"), fps, true))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  CAttrMap params;
  params.entry(CString("fps")).setReal(fps);
  params.entry(CString("order-asc")).setInt(-1000);
  CObject* made = nullptr;
  CError* err = createChild(made, CString(getAttrString("timer-tag")), CString("timer"), false, nullptr, &params);
  if (made == nullptr || err != nullptr) {
    if (made != nullptr)
      made->destroy();
    return ORV_ERROR(err, getFullName());
  }
  timer = made;
  lastTickTime = now();
  listenObject(timer->getFullName(), CString("tick"), CString("on-timer"));
  return nullptr;
}

CError* CVizExchange::onTimer() {
  if (vizActive) {
    // Entries can only go in a listener's callback: walk a copy.
    CArray<CVizListener*, 16> stale;
    for (auto& slot : slots)
      for (auto& entry : slot.value.entries) {
        CEntry& e = entry.value;
        if (e.ticks < inactiveTicks) {
          ++e.ticks;
        } else if (!e.stale) {
          e.stale = true;
          if (stale.indexOf(entry.key) < 0)
            stale.add(entry.key);
        }
      }
    for (CVizListener* listener : stale)
      if (listener->vizHost == this)
        listener->onVizInactive();
  }

  const int64_t t = now();
  const double dt = double(t - lastTickTime) * 1e-9;
  lastTickTime = t;
  const double c = requestRate;
  const double th = std::tanh(c / 60.0);
  const double k = 0.35 - 0.3 * th * th;
  tickPeriod += (dt - tickPeriod) * k;
  tickPeriodSlow += (tickPeriod - tickPeriodSlow) * k;
  double r = 1.0 / (tickPeriodSlow + 1e-15);
  r = std::fmin(std::fmax(r, 1.0), 144.0);
  const double e = r - c;
  requestRate = c + k * e * (0.02 + 0.98 * std::tanh(0.125 * std::fabs(e)));

  int32_t n = CAttrValue::roundToInt(requestRate);
  if (n < 2)
    n = 1;
  if (CAudioInterfaceClient* client = interfaceClient.get())
    client->requestVizData(double(n));
  return nullptr;
}

// --- messages

void CVizExchange::onStartViz() {
  vizActive = true;
}

void CVizExchange::onStopViz() {
  vizActive = false;
}

void CVizExchange::onClearClient() {
  dropPending();
  CArray<CVizListener*, 16> listeners;
  for (auto& slot : slots)
    for (auto& entry : slot.value.entries) {
      entry.value.stale = true;
      if (listeners.indexOf(entry.key) < 0)
        listeners.add(entry.key);
    }
  for (CVizListener* listener : listeners)
    if (listener->vizHost == this)
      listener->onVizInactive();
}

CError* CVizExchange::readName(CInputStream& in, CString& out) {
  int32_t n = 0;
  if (CError* err = in.read(&n, 4))
    return ORV_ERROR(err);
  if (n <= 0) {
    out = CString();
    return nullptr;
  }
  const int64_t left = CInputStream::bytesLeft(in);
  if (n > CInputStream::kMaxStringBytes || (left >= 0 && n > left))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CVizExchange_readName_Bad Visualisation name of %1 bytes does not fit the message (%2 "
                     "bytes left).",
                     CString::fromInt(n), CString::fromInt64(left));
  CByteArray bytes;
  bytes.setLength(n);
  if (CError* err = in.read(bytes.data(), n))
    return ORV_ERROR(err);
  out.setUTF8(reinterpret_cast<const char*>(bytes.data()), n);
  return nullptr;
}

CError* CVizExchange::onVizData(CInputStream& in) {
  double t = 0.0;
  if (CError* err = in.read(&t, 8))
    return ORV_ERROR(err, getFullName());
  if (!std::isfinite(t))
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CVizExchange_onVizData_BadTime Visualisation message time %1 is not a finite number.",
                     CAttrValue::formatReal(t));
  if (t < lastMessageTime)
    dropPending();
  lastMessageTime = t;
  deliverDue(t);
  for (;;) {
    int32_t m = 0;
    if (CError* err = in.read(&m, 4))
      return ORV_ERROR(err, getFullName());
    if (m == 0)
      return nullptr;
    if (CError* err = checkCount(in, m, CAudioVizData::kEnvelopeBytes, "record"))
      return ORV_ERROR(err, getFullName());
    CString slot;
    if (CError* err = readName(in, slot))
      return ORV_ERROR(err, getFullName());
    for (int32_t i = 0; i < m; ++i) {
      CAudioVizData* record = nullptr;
      if (CError* err = CAudioVizDataFactory::createFromStream(in, record)) {
        CAudioVizData::release(record);
        return ORV_ERROR(err, getFullName());
      }
      // An unknown kind leaves no record.
      if (record == nullptr)
        continue;
      if (!std::isfinite(record->time)) {
        // Never due and unordered among the waiting records.
        CAudioVizData::release(record);
      } else if (record->time <= t) {
        deliver(slot, *record);
        CAudioVizData::release(record);
      } else if (pendingCount >= kMaxPending || slots.find(slot) == nullptr) {
        CAudioVizData::release(record);
      } else {
        pending[record->time].add(CPendingRecord{slot, record});
        ++pendingCount;
      }
    }
  }
}

CError* CVizExchange::onExportSlotNames(CInputStream& in) {
  // The names change only when the whole list reads.
  if (CError* err = CAudioVizSlotManager::readSlotNames(in, exportSlotNames))
    return ORV_ERROR(err, getFullName());
  if (CError* err = sendEvent(CString("export-slot-names-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- records

void CVizExchange::deliverDue(double t) {
  while (auto* first = pending.first()) {
    if (first->key > t)
      break;
    CPendingList due(static_cast<CPendingList&&>(first->value));
    pending.erase(first);
    pendingCount -= due.count();
    for (CPendingRecord& p : due) {
      deliver(p.slot, *p.record);
      CAudioVizData::release(p.record);
    }
  }
}

void CVizExchange::deliver(const CString& slotName, const CAudioVizData& record) {
  CSlot* slot = nullptr;
  if (auto* node = slots.find(slotName))
    slot = &node->value;
  if (slot == nullptr)
    return;
  CArray<CVizListener*, 16> matching;
  for (auto& entry : slot->entries) {
    const CEntry& e = entry.value;
    if (e.kind != record.slot)
      continue;
    if (e.selector1 != -1 && e.selector1 != record.group && record.slot >= 0)
      continue;
    if (e.selector2 != -1 && e.selector2 != record.channel && record.channel != -1)
      continue;
    matching.add(entry.key);
  }
  for (CVizListener* listener : matching) {
    // A callback may have removed entries, or the slot.
    auto* node = slots.find(slotName);
    auto* entry = node != nullptr ? node->value.entries.find(listener) : nullptr;
    if (entry == nullptr)
      continue;
    entry->value.ticks = 0;
    entry->value.stale = false;
    listener->onVizData(slotName, record);
  }
}

void CVizExchange::dropPending() noexcept {
  for (auto& node : pending)
    for (CPendingRecord& p : node.value)
      CAudioVizData::release(p.record);
  pending.clear();
  pendingCount = 0;
}

// --- listeners

void CVizExchange::addListener(CVizListener* listener, const CString& slotName, int32_t kind, int32_t selector1,
                               int32_t selector2) {
  if (listener == nullptr)
    return;
  if (listener->vizHost != nullptr && listener->vizHost != this)
    listener->vizHost->removeListener(listener);
  CSlot& slot = slots[slotName];
  if (slot.entries.find(listener) != nullptr)
    return;
  CEntry entry;
  entry.kind = kind;
  entry.selector1 = selector1;
  entry.selector2 = selector2;
  if (!closed)
    if (CAudioInterfaceClient* client = interfaceClient.get())
      entry.id = client->addVizListener(kind, slotName);
  slot.entries[listener] = entry;
  listener->vizHost = this;
}

void CVizExchange::unlistenEntry(const CEntry& entry) {
  if (entry.id < 0 || closed)
    return;
  if (CAudioInterfaceClient* client = interfaceClient.get())
    client->removeVizListener(entry.id);
}

void CVizExchange::removeListener(CVizListener* listener, const CString& slotName) {
  auto* node = slots.find(slotName);
  if (node == nullptr)
    return;
  auto* entry = node->value.entries.find(listener);
  if (entry == nullptr)
    return;
  const CEntry removed = entry->value;
  node->value.entries.erase(entry);
  if (node->value.entries.isEmpty())
    slots.erase(node);
  unlistenEntry(removed);
  bool elsewhere = false;
  for (auto& slot : slots)
    elsewhere = elsewhere || slot.value.entries.find(listener) != nullptr;
  if (!elsewhere && listener->vizHost == this)
    listener->vizHost = nullptr;
}

void CVizExchange::removeListener(CVizListener* listener) {
  CArray<CString, 4> names;
  for (auto& slot : slots)
    if (slot.value.entries.find(listener) != nullptr)
      names.add(slot.key);
  for (const CString& name : names)
    removeListener(listener, name);
  if (listener->vizHost == this)
    listener->vizHost = nullptr;
}

const CVizExchange::CEntry* CVizExchange::findEntry(CVizListener* listener, const CString& slotName) const noexcept {
  auto* node = slots.find(slotName);
  if (node == nullptr)
    return nullptr;
  auto* entry = node->value.entries.find(listener);
  return entry != nullptr ? &entry->value : nullptr;
}

CObject* CVizExchange::create() {
  return new CVizExchange();
}

void CVizExchange::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "fps", CVizExchange, attrFps);
  ORV_BIND_EVENT(info, "on-timer", CVizExchange, onTimer);
}

} // namespace orv
