#include "Audio/CAudioParamAllocDef.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CError.h"

namespace orv {

CAudioParamAllocDef::~CAudioParamAllocDef() = default;

CError* CAudioParamAllocDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  paramName = getAttrString("param-name");
  if (paramName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamAllocDef_init_InvalidParamName Invalid parameter name specified.");
  index = getAttrInt("index");
  if (index < 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamAllocDef_init_InvalidIndex Invalid parameter's '%1' index '%2' specified.",
                     paramName, CString::fromInt(index));
  useAllGroups = getAttrBool("use-all-groups");
  useAllElements = getAttrBool("use-all-elements");
  isSmoothUpdate = getAttrBool("is-smooth-update");
  return nullptr;
}

const CAudioParamStorage& CAudioParamAllocDef::emptyStorage() noexcept {
  static const CAudioParamStorage kEmpty;
  return kEmpty;
}

void CAudioParamAllocDef::bindSlot(CSlot& slot, CAudioParamCollector& collector, const CString& processPath,
                                   const CObject* processDef, int32_t group, int32_t element, uint8_t* dirty,
                                   bool lookupOnly) const {
  slot.index = index;
  slot.isSmoothUpdate = isSmoothUpdate;
  slot.useAllGroups = useAllGroups;
  slot.mask = 0;
  slot.param = nullptr;
  slot.subscriber = nullptr;
  slot.values = &emptyStorage();
  const CString fullName = processPath + "." + paramName;
  const CAudioParamDef* def =
      processDef != nullptr ? dynamic_cast<const CAudioParamDef*>(processDef->findChild(paramName)) : nullptr;
  const bool shared =
      def != nullptr && (def->getInfo().isGlobal || def->getInfo().isStorable || def->getInfo().isPersistent);
  CAudioParam* param = nullptr;
  if (collector.isRemapped(fullName) || shared)
    param = lookupOnly ? collector.findParamRemapped(fullName) : collector.getParamRemapped(fullName);
  if (param != nullptr) {
    slot.param = param;
    slot.subscriber = slot.param->subscribe(&slot.values, dirty, &slot.mask, useAllGroups ? -1 : group,
                                            useAllElements ? -1 : element);
  } else if (def != nullptr) {
    slot.values = &def->getInfo().defaultStorage;
  }
}

void CAudioParamAllocDef::unbindSlot(CSlot& slot) noexcept {
  if (slot.subscriber != nullptr)
    slot.param->unsubscribe(slot.subscriber);
  slot.subscriber = nullptr;
  slot.param = nullptr;
  slot.values = nullptr;
}

} // namespace orv
