#include "UI/CParamBridge.h"

#include <algorithm>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/AttrReaders.h"

namespace orv {

CParamBridge::~CParamBridge() {
  clientTarget.reset();
  info.reset();
}

CObject* CParamBridge::create() { return new CParamBridge(); }

void CParamBridge::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "param", CParamBridge, onParamAttr);
  ORV_BIND_EVENT_DATA(info, "reset", CParamBridge, onReset);
}

CError* CParamBridge::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  clientTarget.init(this, emptyString, emptyString, nullptr, CString("interface-client"));
  clientTarget.isRequired = true;
  initialised = true;
  return nullptr;
}

void CParamBridge::deinit() {
  if (CAudioInterfaceClient* client = clientTarget.get()) {
    if (listenerId != -1)
      client->removeParamListener(listenerId);
    dropOwnUndoId(*client);
  }
  listenerId = -1;
  CObject::deinit();
}

CAudioInterfaceClient* CParamBridge::getClient() { return clientTarget.get(); }

CString CParamBridge::getGroupName(int32_t g) {
  if (CAudioInterfaceClient* client = getClient())
    return client->getGroupName(g);
  return CString::fromInt64(int64_t(g) + 1);
}

// --- listening and receiving

CError* CParamBridge::onParamAttr(CAttrValue& value) {
  ORV_ASSERT_MAIN_THREAD();
  CString name;
  value.getText(name);
  CAudioInterfaceClient* client = getClient();
  if (listenerId != -1) {
    if (client != nullptr)
      client->removeParamListener(listenerId);
    listenerId = -1;
    info.reset();
  }
  if (!name.isEmpty() && client != nullptr)
    listenerId = client->addParamListener(name, this);
  return nullptr;
}

CError* CParamBridge::onParamInfo(CInputStream& in) {
  bool has = false;
  if (CError* error = CParamInterfaceMessage::readFlag(in, has))
    return ORV_ERROR(error, getFullName());
  if (!has) {
    info.reset();
    storage.clear();
    return nullptr;
  }
  if (CError* error = CAudioParamInfo::loadOwned(info, in))
    return ORV_ERROR(error, getFullName());
  storage.setFormat(info->getFormat());
  return nullptr;
}

void CParamBridge::onParamValue(const CAudioParamChange& change) {
  if (info == nullptr || !(change.getFormat() == info->getFormat()))
    return;
  storage.assign(change);
  CAttrMap data;
  data.entry(CString("group")).setInt(change.group);
  data.entry(CString("element-offset")).setInt(change.start);
  data.entry(CString("element-count")).setInt(change.count);
  data.entry(CString("is-replacing")).setBool(change.truncate);
  if (CError* error = sendEventWithData(CString("param-change"), data, false))
    logAndRelease(ORV_ERROR(error, getFullName()));
}

// --- conversions

const CAudioParamConverter* CParamBridge::converterOf(int32_t s) const noexcept {
  return info != nullptr ? info->getConverter(s) : nullptr;
}

bool CParamBridge::isDiscrete(int32_t s) const noexcept {
  const CAudioParamConverter* c = converterOf(s);
  return c != nullptr && c->getIsDiscrete();
}

double CParamBridge::normToValue(int32_t s, double x) const {
  const CAudioParamConverter* c = converterOf(s);
  return c != nullptr ? c->toValue(*info, s, x) : 0.0;
}

double CParamBridge::valueToNorm(int32_t s, double v) const {
  const CAudioParamConverter* c = converterOf(s);
  return c != nullptr ? c->toNormalized(*info, s, v) : 0.0;
}

double CParamBridge::normToDisplay(int32_t s, double x) const {
  const CAudioParamConverter* c = converterOf(s);
  return c != nullptr ? c->toDisplay(*info, s, x) : 0.0;
}

double CParamBridge::displayToNorm(int32_t s, double d) const {
  const CAudioParamConverter* c = converterOf(s);
  return c != nullptr ? c->fromDisplay(*info, s, d) : 0.0;
}

void CParamBridge::formatNormValue(CString& out, int32_t s, int32_t style, double x) const {
  formatValue(out, s, style, normToValue(s, x));
}

void CParamBridge::formatValue(CString& out, int32_t s, int32_t style, double v) const {
  const CAudioParamConverter* c = converterOf(s);
  out = c != nullptr ? c->formatValue(*info, s, &storage.items, std::max(style, 0), v) : CString();
}

double CParamBridge::parseText(int32_t s, const CString& text, bool* ok) const {
  const CAudioParamConverter* c = converterOf(s);
  if (c == nullptr) {
    CAudioParamConverter::setOk(ok, false);
    return 0.0;
  }
  return c->parseText(*info, s, text, ok);
}

// --- the cache

int32_t CParamBridge::mapGroup(int32_t g) const noexcept { return isSingleGroup() ? 0 : g; }

int32_t CParamBridge::getElementCount(int32_t g) const noexcept { return storage.getElementCount(mapGroup(g)); }

int32_t CParamBridge::getGroupCount() const noexcept { return info != nullptr ? storage.getGroupCount() : 0; }

const double* CParamBridge::findElement(int32_t g, int32_t e) const {
  g = mapGroup(g);
  if (storage.hasFormat && e >= 0 && e < storage.getElementCount(g))
    return storage.getGroup(g) + int64_t(e) * storage.elementSize;
  const int32_t at = e < 0 ? 0 : e;
  if (const double* d = storage.getDefaultElement(at))
    return d;
  return info != nullptr ? info->defaultStorage.getDefaultElement(at) : nullptr;
}

void CParamBridge::getElementValue(int32_t g, int32_t e, CElementRecord& out) const {
  out.clear();
  if (info == nullptr)
    return;
  const double* values = findElement(g, e);
  const int32_t n = std::min(info->elementSize, CElementRecord::kSlots);
  for (int32_t s = 0; values != nullptr && s < n; ++s)
    out[s] = values[s];
}

void CParamBridge::getNormValues(int32_t g, int32_t e, CElementRecord& out) const {
  getElementValue(g, e, out);
  if (info == nullptr)
    return;
  const int32_t n = std::min(info->elementSize, CElementRecord::kSlots);
  for (int32_t s = 0; s < n; ++s)
    out[s] = valueToNorm(s, out[s]);
}

void CParamBridge::getValueText(int32_t g, int32_t e, int32_t s, CString& out, int32_t style) const {
  out = CString();
  if (info == nullptr || s < 0 || s >= info->elementSize)
    return;
  const double* values = findElement(g, e);
  if (values != nullptr)
    formatValue(out, s, style, values[s]);
}

void CParamBridge::getRawValue(int32_t g, int32_t e, int32_t s, CByteArray& out) const {
  out = CByteArray();
  if (info == nullptr || info->dataType != CAudioParamFormat::kRaw || s < 0 || s >= info->elementSize)
    return;
  const double* values = findElement(g, e);
  if (values != nullptr)
    out = storage.items.getRaw(int32_t(CAudioParamConverter::round64(values[s])));
}

double CParamBridge::getDefValue(int32_t e, int32_t s) const {
  if (info == nullptr || s < 0 || s >= info->elementSize)
    return 0.0;
  const int32_t at = e < 0 ? 0 : e;
  const double* d = storage.getDefaultElement(at);
  if (d == nullptr)
    d = info->defaultStorage.getDefaultElement(at);
  return d != nullptr ? d[s] : 0.0;
}

double CParamBridge::getDefNormValue(int32_t e, int32_t s) const {
  if (info == nullptr)
    return 0.5;
  return valueToNorm(s, getDefValue(e, s));
}

// --- undo entries

CString CParamBridge::buildCaption(const char* verb, int32_t g, const CArray<int32_t>* groups) {
  CString caption(info->visualName);
  caption.append(CString(verb));
  if (info->isSingleGroup)
    return caption;
  caption.append(CString(" ("));
  if (groups == nullptr || groups->isEmpty()) {
    caption.append(getGroupName(g));
  } else {
    for (int32_t i = 0; i < groups->count(); ++i) {
      if (i > 0)
        caption.append(CString(", "));
      caption.append(getGroupName((*groups)[i]));
    }
  }
  caption.append(CString(")"));
  return caption;
}

void CParamBridge::dropOwnUndoId(CAudioInterfaceClient& client) {
  if (undoId == -1 || undoOwner != this)
    return;
  client.removeUndoData(undoId);
  undoId = -1;
  undoOwner = nullptr;
}

void CParamBridge::beginEdit(int32_t g, int32_t flag, int32_t value, const CArray<int32_t>* groups,
                             bool withoutUndo) {
  ORV_ASSERT_MAIN_THREAD();
  if (info == nullptr)
    return;
  changed = false;
  if (withoutUndo)
    return;
  CAudioInterfaceClient* client = getClient();
  if (client == nullptr)
    return;
  dropOwnUndoId(*client);
  // An undo group's entry stays open: the edit goes into it.
  if (undoId != -1)
    return;
  const CString caption = buildCaption(" change", mapGroup(g), groups);
  undoId = client->createUndoData(caption, flag != 0, value);
  undoOwner = this;
}

void CParamBridge::endEdit() {
  ORV_ASSERT_MAIN_THREAD();
  if (undoId == -1 || undoOwner != this)
    return;
  if (CAudioInterfaceClient* client = getClient())
    client->submitUndoData(undoId, emptyString);
  undoId = -1;
  undoOwner = nullptr;
}

void CParamBridge::setUndoId(int32_t id, const void* owner) {
  ORV_ASSERT_MAIN_THREAD();
  const void* who = owner != nullptr ? owner : this;
  if (id == undoId)
    return;
  if (id == -1) {
    if (who == undoOwner) {
      undoId = -1;
      undoOwner = nullptr;
    }
    return;
  }
  if (info == nullptr)
    return;
  // Another group's entry is held: this group shares it.
  if (undoId != -1 && undoOwner != this)
    return;
  if (CAudioInterfaceClient* client = getClient())
    dropOwnUndoId(*client);
  undoId = id;
  undoOwner = who;
  changed = false;
}

// --- changes

void CParamBridge::sendChange(int32_t g, int32_t start, int32_t count, const double* values, bool replacing) {
  if (info == nullptr || count < 0 || start < 0)
    return;
  CAudioInterfaceClient* client = getClient();
  if (client == nullptr)
    return;
  changed = true;
  const int32_t size = info->elementSize;
  const int32_t held = storage.getElementCount(g);
  int32_t first = start;
  CArray<double, 8> record;
  if (start > held) {
    first = held;
    for (int32_t e = held; e < start; ++e) {
      const double* d = findElement(g, e);
      for (int32_t s = 0; s < size; ++s)
        record.add(d != nullptr ? d[s] : 0.0);
    }
  }
  for (int32_t e = 0; e < count; ++e)
    for (int32_t s = 0; s < size; ++s)
      record.add(CAudioParamConverter::clampValue(*info, s, values[int64_t(e) * size + s]));
  CAudioParamChange change;
  change.group = g;
  change.start = first;
  change.count = start + count - first;
  change.truncate = replacing;
  change.source = this;
  change.setFormat(info->getFormat());
  change.values = record.items();
  change.items = &storage.items;
  client->changeParam(listenerId, change, undoId);
  onParamValue(change);
  if (CParamInterfaceClientConnector* connector = client->getClientConnector())
    if (CError* error = connector->poll())
      logAndRelease(ORV_ERROR(error, getFullName()));
}

void CParamBridge::setNormValue(int32_t g, int32_t e, const CElementRecord& record) {
  setNormValues(g, e, 1, &record, false);
}

void CParamBridge::setNormValues(int32_t g, int32_t e, int32_t count, const CElementRecord* records,
                                 bool replacing) {
  ORV_ASSERT_MAIN_THREAD();
  g = mapGroup(g);
  if (info == nullptr || g < 0 || count < 0)
    return;
  const int32_t size = std::min(info->elementSize, CElementRecord::kSlots);
  CArray<double, 8> values;
  for (int32_t i = 0; i < count; ++i)
    for (int32_t s = 0; s < size; ++s)
      values.add(normToValue(s, std::clamp(records[i][s], 0.0, 1.0)));
  if (size != info->elementSize)
    return;
  sendChange(g, e, count, values.items(), replacing);
}

void CParamBridge::setValue(int32_t g, int32_t e, const CElementRecord& record) {
  ORV_ASSERT_MAIN_THREAD();
  g = mapGroup(g);
  if (info == nullptr || g < 0 || info->elementSize > CElementRecord::kSlots)
    return;
  sendChange(g, e, 1, record.values, false);
}

void CParamBridge::setValueText(int32_t g, int32_t e, int32_t s, const CString& text) {
  ORV_ASSERT_MAIN_THREAD();
  g = mapGroup(g);
  if (info == nullptr || g < 0 || s < 0 || s >= info->elementSize || info->elementSize > CElementRecord::kSlots)
    return;
  CElementRecord record;
  getElementValue(g, e, record);
  if (info->dataType == CAudioParamFormat::kString) {
    record[s] = storage.items.addString(text);
  } else if (info->dataType == CAudioParamFormat::kFloat) {
    bool ok = false;
    const double v = parseText(s, text, &ok);
    if (!ok)
      return;
    record[s] = v;
  } else {
    return;
  }
  sendChange(g, e, 1, record.values, false);
}

void CParamBridge::setRawValue(int32_t g, int32_t e, int32_t s, const CByteArray& bytes) {
  ORV_ASSERT_MAIN_THREAD();
  g = mapGroup(g);
  if (info == nullptr || g < 0 || info->dataType != CAudioParamFormat::kRaw || s < 0 || s >= info->elementSize)
    return;
  CElementRecord record;
  getElementValue(g, e, record);
  record[s] = storage.items.addRawCopy(bytes);
  sendChange(g, e, 1, record.values, false);
}

void CParamBridge::resetValue(int32_t g, int32_t e, int32_t givenUndoId, bool doCreateUndo, bool useFirstElement) {
  ORV_ASSERT_MAIN_THREAD();
  if (info == nullptr)
    return;
  CAudioInterfaceClient* client = getClient();
  if (client == nullptr)
    return;
  const int32_t group = g == -1 ? -1 : mapGroup(g);
  if (givenUndoId != -1 || !doCreateUndo) {
    client->resetParam(listenerId, group, e, givenUndoId, useFirstElement);
    return;
  }
  if (undoId != -1) {
    changed = true;
    client->resetParam(listenerId, group, e, undoId, useFirstElement);
    return;
  }
  CString caption(info->visualName);
  caption.append(CString(" reset"));
  if (group != -1 && !info->isSingleGroup) {
    caption.append(CString(" ("));
    caption.append(getGroupName(group));
    caption.append(CString(")"));
  }
  const int32_t id = client->createUndoData(caption, false, -1);
  client->resetParam(listenerId, group, e, id, useFirstElement);
  client->submitUndoData(id, emptyString);
}

CError* CParamBridge::onReset(CAttrMap& data) {
  if (info == nullptr)
    return nullptr;
  int32_t undo = -1;
  CString undoText;
  if (data.getText("undo-id", undoText)) {
    bool ok = false;
    undo = undoText.toInt(-1, &ok);
  }
  resetValue(readEventInt(data, "group", 0), readEventInt(data, "element", 0), undo,
             readEventBool(data, "do-create-undo"), readEventBool(data, "use-first-element"));
  return nullptr;
}

void CParamBridge::copyGroup(int32_t source, int32_t target, int32_t givenUndoId) {
  ORV_ASSERT_MAIN_THREAD();
  if (info == nullptr || info->isSingleGroup || target < 0)
    return;
  CAudioInterfaceClient* client = getClient();
  if (client == nullptr)
    return;
  CAudioParamChange change;
  change.group = target;
  change.start = 0;
  change.count = storage.getElementCount(source);
  change.truncate = true;
  change.source = this;
  change.setFormat(info->getFormat());
  change.values = change.count > 0 ? storage.getGroup(source) : nullptr;
  change.items = &storage.items;
  client->changeParam(listenerId, change, givenUndoId);
}

} // namespace orv
