#include "Audio/CAudioParamRegistry.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CError.h"

namespace orv {

CAudioParamRegistry::CAudioParamRegistry() noexcept = default;

CAudioParamRegistry::~CAudioParamRegistry() {
  orvDelete(pendingBindings);
  pendingBindings = nullptr;
  retire();
}

CError* CAudioParamRegistry::parseRemaps(const CString& text) {
  CStringArray parts;
  text.split(parts, ' ', true, true);
  for (int32_t i = 0; i < parts.count(); ++i) {
    CStringArray pieces;
    parts[i]->split(pieces, '=', true, true);
    if (pieces.count() != 2)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_init_InvalidRemap Invalid remapping string '%1' defined.", text);
    remapFrom.add(*pieces[0]);
    remapTo.add(*pieces[1]);
  }
  return nullptr;
}

CError* CAudioParamRegistry::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  hierarchyPrefix = getAttrString("hierarchy");
  hierarchyPrefix += ".";
  remapFrom.clear();
  remapTo.clear();
  const CString remapText(getAttrString("def-name-remap"));
  if (!remapText.isEmpty())
    if (CError* err = parseRemaps(remapText))
      return err;
  isMaster = getAttrBool("is-master");
  isEnumerated = getAttrBool("is-enumerated");
  isElementEnum = getAttrBool("is-element-enum");
  isGlobalParamStorable = getAttrBool("is-global-param-storable");
  id = getAttrString("id");
  CAudioParamCollector* found = nullptr;
  if (CError* err = findObjectByAttr(found, "param-collector", true))
    return ORV_ERROR(err, getFullName());
  collector = found;
  presetNaming = getAttrString("preset-naming");
  const CString& presetName = getAttrString("preset-name-param");
  presetNameParam = presetName.isEmpty() ? nullptr : collector->getParam(presetName);
  const CString& groupNames = getAttrString("group-names-param");
  groupNamesParam = groupNames.isEmpty() ? nullptr : collector->getParam(groupNames);
  return nullptr;
}

CError* CAudioParamRegistry::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  if (collector != nullptr && !isRegistered) {
    collector->addRegistry(this);
    isRegistered = true;
  }
  return nullptr;
}

void CAudioParamRegistry::deinit() {
  if (presetNameParam != nullptr && !isEnumerated && !isMaster) {
    paramMapMutex.lock();
    flushBindings();
    for (auto* node = paramMap.first(); node != nullptr; node = decltype(paramMap)::next(node))
      if (node->value != presetNameParam)
        node->value->removeNamingRegistry(this);
    paramMapMutex.unlock();
  }
  if (collector != nullptr && isRegistered) {
    collector->removeRegistry(this);
    isRegistered = false;
  }
  CObject::deinit();
}

void CAudioParamRegistry::setUp(CAudioParamCollector* owner, const CString& hierarchy, bool enumerated) {
  collector = owner;
  hierarchyPrefix = hierarchy;
  hierarchyPrefix += ".";
  isEnumerated = enumerated;
}

bool CAudioParamRegistry::bindParam(CAudioParam* param) {
  return param != nullptr && bindParam(param->getName(), param);
}

bool CAudioParamRegistry::bindParam(const CString& fullName, CAudioParam* param) {
  const int32_t n = hierarchyPrefix.length();
  if (param == nullptr || fullName.length() <= n)
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (fullName.charAt(i) != hierarchyPrefix.charAt(i))
      return false;
  pendingMutex.lock();
  if (pendingBindings == nullptr)
    pendingBindings = orvNew<CArray<CBinding, 4>>();
  CBinding& binding = pendingBindings->add(CBinding());
  binding.param = param;
  binding.fullName = fullName;
  if (presetNameParam != nullptr && !isEnumerated && !isMaster && param != presetNameParam)
    param->addNamingRegistry(this);
  pendingMutex.unlock();
  return true;
}

void CAudioParamRegistry::flushBindings() {
  paramMapMutex.lock();
  pendingMutex.lock();
  CArray<CBinding, 4>* taken = pendingBindings;
  pendingBindings = nullptr;
  pendingMutex.unlock();
  if (taken != nullptr) {
    const int32_t n = hierarchyPrefix.length();
    for (int32_t i = taken->count() - 1; i >= 0; --i) {
      const CBinding& b = (*taken)[i];
      paramMap[b.fullName.mid(n)] = b.param;
    }
    orvDelete(taken);
  }
  paramMapMutex.unlock();
}

CAudioParam* CAudioParamRegistry::findBoundParam(const CString& key) {
  paramMapMutex.lock();
  flushBindings();
  auto* node = paramMap.find(key);
  CAudioParam* param = node != nullptr ? node->value : nullptr;
  paramMapMutex.unlock();
  return param;
}

int32_t CAudioParamRegistry::getBoundCount() {
  paramMapMutex.lock();
  flushBindings();
  const int32_t n = paramMap.count();
  paramMapMutex.unlock();
  return n;
}

void CAudioParamRegistry::initInstanceName() {}

void CAudioParamRegistry::onEnumeratedChange(const CAudioParamChange& change, const CAudioParamChangeContext& context) {
  (void)change;
  (void)context;
}

} // namespace orv
