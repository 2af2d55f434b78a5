#include "UI/CUIParam.h"

#include <algorithm>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamInfo.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CThreadRole.h"
#include "UI/AttrReaders.h"
#include "UI/CParamBridge.h"
#include "UI/IParamGroupSource.h"
#include "UI/IUIParamOwner.h"

namespace orv {

namespace {

const char* const kParamChange = "param-change";
const char* const kGroupChange = "group-change";

} // namespace

CUIParam::~CUIParam() = default;

void CUIParam::detach() {
  if (IUIParamOwner* owner = handler) {
    handler = nullptr;
    owner->unregisterUIParam(this);
  }
  CObject::detach();
}

CObject* CUIParam::create() { return new CUIParam(); }

void CUIParam::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "bridge", CUIParam, onBridgeAttr);
  ORV_BIND_ATTR(info, "element", CUIParam, onElementAttr);
  ORV_BIND_ATTR(info, "shared-attribute-value", CUIParam, onSharedValueAttr);
  ORV_BIND_EVENT_DATA(info, kGroupChange, CUIParam, onGroupChange);
  ORV_BIND_EVENT_DATA(info, kParamChange, CUIParam, onParamChange);
}

// --- set-up

CError* CUIParam::init() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isUpdateOnAnyGroup = getAttrBool("is-update-on-any-group");
  isSimpleAttr = getAttrBool("is-simple-attr");
  simpleMin = isSimpleAttr ? getAttrDouble("simple-min-value") : 0.0;
  simpleMax = isSimpleAttr ? getAttrDouble("simple-max-value") : 1.0;
  handler = dynamic_cast<IUIParamOwner*>(getParent());
  if (handler == nullptr)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CUIParam_init_InvalidParent Parent object does not support ui-param.");
  const CString& sharedPath = getAttrString("shared-attribute");
  if (!sharedPath.isEmpty()) {
    sharedAttribute = dynamic_cast<CSharedAttribute*>(findObject(sharedPath));
    if (sharedAttribute == nullptr)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CUIParam_init_NoSharedAttribute Invalid parameter shared attribute '%1'.",
                       sharedPath);
    active = true;
  } else {
    if (CError* error = findBridge())
      return ORV_ERROR(error, getFullName());
    elementBase = getAttrInt("element");
    active = bridge != nullptr;
    const CString& selector = getAttrString("group-selector");
    bool isNumber = false;
    const int32_t fixed = selector.toInt(0, &isNumber);
    if (isNumber) {
      group = fixed;
    } else {
      IParamGroupSource* found = nullptr;
      if (CError* error = findObjectByAttr(found, "group-selector", false))
        return ORV_ERROR(error, getFullName());
      groupSelector = found;
      group = found != nullptr ? found->getActiveGroup() : 0;
      if (auto* sender = dynamic_cast<CObject*>(found))
        listenObject(sender->getFullName(), CString(kGroupChange), CString(kGroupChange));
    }
  }
  if (CError* error = handler->registerUIParam(this))
    return ORV_ERROR(error, getFullName());
  if (bridge != nullptr) {
    active = bridge->hasInfo() && elementBase >= 0;
    if (CError* error = tell(active))
      return ORV_ERROR(error, getFullName());
  } else if (sharedAttribute != nullptr) {
    if (CError* error = tell(true))
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

CError* CUIParam::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  listenBridge();
  if (CError* error = handler->handleUIParam(this, 0, 0))
    return ORV_ERROR(error, getFullName());
  if (CError* error = sendEvent(CString("ui-param-ready"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CUIParam::findBridge() {
  CParamBridge* found = nullptr;
  CError* error = findObjectByAttr(found, "bridge", false);
  bridge = error == nullptr ? found : nullptr;
  return error;
}

void CUIParam::listenBridge() {
  if (bridge == nullptr)
    return;
  listenedBridge = bridge->getFullName();
  listenObject(listenedBridge, CString(kParamChange), CString(kParamChange));
}

void CUIParam::unlistenBridge() {
  if (listenedBridge.isEmpty())
    return;
  unlistenObject(listenedBridge, CString(kParamChange));
  listenedBridge = CString();
}

CError* CUIParam::tell(bool nowActive) {
  if (handler == nullptr)
    return nullptr;
  return nowActive ? handler->activateUIParam(this) : handler->deactivateUIParam(this);
}

bool CUIParam::updateActive() {
  const bool now = sharedAttribute != nullptr || isSimpleAttr ||
                   (bridge != nullptr && elementBase >= 0 && bridge->hasInfo());
  if (now != active) {
    active = now;
    if (CError* error = tell(now))
      logAndRelease(ORV_ERROR(error, getFullName()));
  }
  return active;
}

// --- handlers

CError* CUIParam::onBridgeAttr(CAttrValue&) {
  ORV_ASSERT_MAIN_THREAD();
  // init binds the bridge; the data set's own value changes nothing.
  if (getState() < 2 || handler == nullptr)
    return nullptr;
  unlistenBridge();
  if (CError* error = findBridge())
    return ORV_ERROR(error, getFullName());
  active = bridge != nullptr && bridge->hasInfo() && elementBase >= 0;
  if (CError* error = tell(active))
    return ORV_ERROR(error, getFullName());
  if (CError* error = handler->handleUIParam(this, 0, 0))
    return ORV_ERROR(error, getFullName());
  listenBridge();
  return nullptr;
}

CError* CUIParam::onElementAttr(CAttrValue& value) {
  int32_t base = 0;
  value.getInt(base);
  if (base == elementBase)
    return nullptr;
  elementBase = base;
  if (handler != nullptr)
    if (CError* error = handler->handleUIParam(this, 0, 0))
      return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CUIParam::onSharedValueAttr(CAttrValue& value) {
  CString text;
  value.getText(text);
  if (text == CString("false"))
    text = CString("0");
  else if (text == CString("true"))
    text = CString("1");
  localValue = text;
  if (handler != nullptr)
    if (CError* error = handler->handleUIParam(this, 0, 0))
      return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CUIParam::onGroupChange(CAttrMap& data) {
  const int32_t index = readEventInt(data, "index", -1);
  if (index == group)
    return nullptr;
  group = index;
  updateActive();
  if (handler != nullptr)
    if (CError* error = handler->handleUIParam(this, 0, 0))
      return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CUIParam::onParamChange(CAttrMap& data) {
  const int32_t changed = readEventInt(data, "group", 0);
  const bool accepted = changed == CParamBridge::kWholeParam || changed == group || isUpdateOnAnyGroup ||
                        (bridge != nullptr && bridge->isSingleGroup());
  if (!accepted || handler == nullptr)
    return nullptr;
  updateActive();
  const bool replacing = readEventBool(data, "is-replacing");
  const int32_t offset = readEventInt(data, "element-offset", 0);
  const int32_t count = replacing ? 0 : readEventInt(data, "element-count", 0);
  if (CError* error = handler->handleUIParam(this, offset, count))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

// --- reading

double CUIParam::localNumber() const {
  bool ok = false;
  const double v = localValue.toDouble(&ok);
  return ok ? v : 0.0;
}

CElementRecord CUIParam::getNormValue(int32_t element, int32_t g) {
  CElementRecord out;
  if (!updateActive())
    return out;
  if (bridge != nullptr && sharedAttribute == nullptr) {
    bridge->getNormValues(ownGroup(g), elementBase + element, out);
    return out;
  }
  double v = localNumber();
  if (isSimpleAttr)
    v = simpleMax == simpleMin ? 0.0 : std::clamp((v - simpleMin) / (simpleMax - simpleMin), 0.0, 1.0);
  out[0] = v;
  return out;
}

CElementRecord CUIParam::getPlainValue(int32_t element, int32_t g) {
  CElementRecord out;
  if (!updateActive())
    return out;
  if (bridge != nullptr && sharedAttribute == nullptr) {
    bridge->getElementValue(ownGroup(g), elementBase + element, out);
    return out;
  }
  out[0] = localNumber();
  return out;
}

void CUIParam::getValueText(int32_t element, CString& out, int32_t precision, int32_t g, int32_t slot) {
  out = CString();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->getValueText(ownGroup(g), elementBase + element, slot, out, std::max(precision, 0));
  else
    out = localValue;
}

void CUIParam::getRawValue(int32_t element, int32_t slot, CByteArray& out) {
  out = CByteArray();
  if (!updateActive() || bridge == nullptr || sharedAttribute != nullptr)
    return;
  if (elementBase + element < bridge->getElementCount(group))
    bridge->getRawValue(group, elementBase + element, slot, out);
}

int32_t CUIParam::getElementCount(int32_t g) {
  if (sharedAttribute != nullptr || isSimpleAttr)
    return 1;
  if (bridge == nullptr || !updateActive())
    return 0;
  return bridge->getElementCount(ownGroup(g));
}

int32_t CUIParam::getValueCount() {
  if (sharedAttribute != nullptr || isSimpleAttr)
    return 1;
  if (bridge == nullptr || !updateActive())
    return 0;
  return bridge->getInfo()->elementSize;
}

int32_t CUIParam::getGroupCount() {
  if (sharedAttribute != nullptr || isSimpleAttr)
    return 1;
  return bridge != nullptr ? bridge->getGroupCount() : 0;
}

double CUIParam::getMaxValue(int32_t slot) {
  if (isSimpleAttr)
    return 1.0;
  if (bridge == nullptr || sharedAttribute != nullptr || !updateActive())
    return 0.0;
  const CAudioParamInfo* info = bridge->getInfo();
  return slot >= 0 && slot < info->maxValues.count() ? info->maxValues[slot] : 0.0;
}

double CUIParam::getMinValue(int32_t slot) {
  if (isSimpleAttr || bridge == nullptr || sharedAttribute != nullptr || !updateActive())
    return 0.0;
  const CAudioParamInfo* info = bridge->getInfo();
  return slot >= 0 && slot < info->minValues.count() ? info->minValues[slot] : 0.0;
}

double CUIParam::getDefNormValue(int32_t element, int32_t slot) const {
  return bridge != nullptr ? bridge->getDefNormValue(elementBase + element, slot) : 0.0;
}

double CUIParam::getDefValue(int32_t element, int32_t slot) const {
  return bridge != nullptr ? bridge->getDefValue(elementBase + element, slot) : 0.0;
}

void CUIParam::getDefValueText(int32_t element, int32_t slot, int32_t precision, CString& out) const {
  out = CString();
  if (bridge != nullptr)
    bridge->formatValue(out, slot, precision, getDefValue(element, slot));
}

double CUIParam::displayToNorm(int32_t slot, double display) const {
  return bridge != nullptr ? bridge->displayToNorm(slot, display) : 0.0;
}

double CUIParam::normToDisplay(int32_t slot, double normalized) const {
  return bridge != nullptr ? bridge->normToDisplay(slot, normalized) : 0.0;
}

double CUIParam::normToPlain(int32_t, double x) const { return bridge != nullptr ? bridge->normToValue(0, x) : 0.0; }

// --- the edit protocol

void CUIParam::clearPending() noexcept {
  pendingBegin = false;
  pendingFlag = 0;
  pendingValue = -1;
  pendingWithoutUndo = false;
  pendingGroups.clear();
}

void CUIParam::beginEdit(int32_t flag, int32_t value, const CArray<int32_t>* groups, bool withoutUndo) {
  ORV_ASSERT_MAIN_THREAD();
  if (editNesting == 0) {
    pendingBegin = true;
    pendingFlag = flag;
    pendingValue = value;
    pendingWithoutUndo = withoutUndo;
    pendingGroups.clear();
    if (groups != nullptr)
      pendingGroups = *groups;
  }
  ++editNesting;
}

void CUIParam::flush() {
  if (pendingBegin && bridge != nullptr && sharedAttribute == nullptr && updateActive()) {
    bridge->beginEdit(group, pendingFlag, pendingValue, &pendingGroups, pendingWithoutUndo);
    editOpen = true;
  }
  clearPending();
}

void CUIParam::endEdit(bool keepOpen) {
  ORV_ASSERT_MAIN_THREAD();
  if (editNesting <= 0) {
    CString line("endEdit without beginEdit: ");
    line.append(getFullName());
    log(line);
    editNesting = 0;
    return;
  }
  if (--editNesting > 0)
    return;
  if (editOpen && !keepOpen && bridge != nullptr && updateActive())
    bridge->endEdit();
  editOpen = false;
  clearPending();
}

// --- setters

void CUIParam::setNormValue(int32_t element, int32_t g, const CElementRecord& record) {
  flush();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->setNormValue(ownGroup(g), elementBase + element, record);
  else
    logAndRelease(setLocalValue(record[0]));
}

void CUIParam::setNormValues(int32_t element, int32_t count, const CElementRecord* records, bool replacing,
                             int32_t g) {
  flush();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->setNormValues(ownGroup(g), elementBase + element, count, records, replacing);
  else if (count > 0)
    logAndRelease(setLocalValue(records[0][0]));
}

void CUIParam::setPlainValue(int32_t element, int32_t g, const CElementRecord& record) {
  flush();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->setValue(ownGroup(g), elementBase + element, record);
  else
    logAndRelease(setLocalValue(record[0]));
}

void CUIParam::setValueText(int32_t element, const CString& text, int32_t slot) {
  flush();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->setValueText(group, elementBase + element, slot, text);
  else
    logAndRelease(storeLocalValue(text));
}

void CUIParam::setRawValue(int32_t element, int32_t slot, const CByteArray& bytes) {
  flush();
  if (!updateActive())
    return;
  if (bridge != nullptr && sharedAttribute == nullptr)
    bridge->setRawValue(group, elementBase + element, slot, bytes);
}

void CUIParam::resetToDefault(int32_t element, bool doCreateUndo, bool useFirstElement, int32_t g,
                              int32_t undoId) {
  if (bridge != nullptr && sharedAttribute == nullptr && updateActive()) {
    bridge->resetValue(ownGroup(g), elementBase + element, undoId, doCreateUndo, useFirstElement);
    return;
  }
  double v = sharedAttribute != nullptr ? sharedAttribute->getAttrDouble("def-value")
                                        : getAttrDouble("simple-def-value");
  if (isSimpleAttr)
    v = simpleMax == simpleMin ? 0.0 : std::clamp((v - simpleMin) / (simpleMax - simpleMin), 0.0, 1.0);
  logAndRelease(setLocalValue(v));
}

void CUIParam::copyGroups(int32_t from, int32_t to) {
  if (from == to || bridge == nullptr || sharedAttribute != nullptr || !updateActive())
    return;
  // A group beyond the instance's groups has nothing to copy.
  CAudioInterfaceClient* client = bridge->getClient();
  if (from < 0 || to < 0 || client == nullptr || from >= client->getGroupCount())
    return;
  const int32_t n = bridge->getElementCount(from);
  CArray<CElementRecord, 8> records;
  records.setCount(n);
  for (int32_t e = 0; e < n; ++e)
    bridge->getNormValues(from, e, records[e]);
  bridge->beginEdit(to, 0, -1, nullptr, false);
  bridge->setNormValues(to, 0, n, records.items(), true);
  bridge->endEdit();
}

void CUIParam::copyFromGroup(int32_t source) { copyGroups(source, group); }

void CUIParam::copyToGroup(int32_t target) { copyGroups(group, target); }

// --- local values

CError* CUIParam::setLocalValue(double value) {
  if (isSimpleAttr)
    value = simpleMin + (simpleMax - simpleMin) * std::clamp(value, 0.0, 1.0);
  // 64 bits: values beyond 214,748 keep their digits.
  const CString text = CString::formatFixed(CAttrValue::roundToInt64(value * 10000.0), 4);
  if (CError* error = storeLocalValue(text))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CUIParam::storeLocalValue(const CString& text) {
  if (sharedAttribute != nullptr) {
    if (CError* error = sharedAttribute->setSharedValue(text))
      return ORV_ERROR(error, getFullName());
    return nullptr;
  }
  if (!isSimpleAttr)
    return nullptr;
  CAttrValue stored;
  stored.setText(text);
  if (CError* error = setAttrValue(CString("shared-attribute-value"), stored, false))
    return ORV_ERROR(error, getFullName());
  localValue = text;
  if (CError* error = sendEvent(CString("value-changed"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
