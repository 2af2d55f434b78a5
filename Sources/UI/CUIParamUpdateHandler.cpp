#include "UI/CUIParamUpdateHandler.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Platform/CThreadRole.h"
#include "UI/CUIParam.h"
#include "UI/CViewBasePlacement.h"

namespace orv {

CUIParamUpdateHandler::~CUIParamUpdateHandler() { slots.clear(); }

void CUIParamUpdateHandler::uiParamRegistered(CUIParam*) {}

void CUIParamUpdateHandler::uiParamUnregistered(CUIParam*) noexcept {}

void CUIParamUpdateHandler::uiParamActivated(CUIParam*) {}

void CUIParamUpdateHandler::uiParamDeactivated(CUIParam*) {}

CError* CUIParamUpdateHandler::uiParamValuesChanged(CUIParam*, int32_t, int32_t) { return nullptr; }

CError* CUIParamUpdateHandler::uiParamSlotChanged(const CSlotChange&) { return nullptr; }

CError* CUIParamUpdateHandler::uiParamActivityChanged(bool) { return nullptr; }

int32_t CUIParamUpdateHandler::addUIParamSlot(const CString& path, bool required) {
  hasSlots = true;
  const int32_t number = slotCount++;
  CSlot& slot = slots[number];
  slot.required = required;
  slot.path = path;
  slot.param = nullptr;
  return number;
}

CUIParam* CUIParamUpdateHandler::getSlotParam(int32_t slot) const noexcept {
  auto* node = slots.find(slot);
  return node != nullptr ? node->value.param : nullptr;
}

CError* CUIParamUpdateHandler::registerUIParam(CUIParam* param) {
  ORV_ASSERT_MAIN_THREAD();
  if (!hasSlots) {
    uiParamRegistered(param);
    return nullptr;
  }
  CObject* object = dynamic_cast<CObject*>(this);
  if (object == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CUIParamUpdateHandler_registerUIParam_NotObject Not an object.");
  for (auto& node : slots) {
    if (object->resolveFullName(node.value.path) != param->getFullName())
      continue;
    node.value.param = param;
    if (CError* error = checkUIParamActivity())
      return ORV_ERROR(error);
    return nullptr;
  }
  return nullptr;
}

void CUIParamUpdateHandler::unregisterUIParam(CUIParam* param) noexcept {
  for (auto& node : slots)
    if (node.value.param == param)
      node.value.param = nullptr;
  uiParamUnregistered(param);
}

CError* CUIParamUpdateHandler::activateUIParam(CUIParam* param) {
  if (!hasSlots) {
    uiParamActivated(param);
    return nullptr;
  }
  return checkUIParamActivity();
}

CError* CUIParamUpdateHandler::deactivateUIParam(CUIParam* param) {
  if (!hasSlots) {
    uiParamDeactivated(param);
    return nullptr;
  }
  return checkUIParamActivity();
}

bool CUIParamUpdateHandler::computeDisabled(CObject* object) const {
  bool disabled = object != nullptr && object->getAttrBool("is-disabled");
  if (disabled)
    return true;
  for (const auto& node : slots) {
    const CSlot& slot = node.value;
    if (!slot.required)
      continue;
    if (slot.param == nullptr) {
      if (absentAllowed)
        continue;
      if (disableWhenAbsent)
        return true;
    } else if (!slot.param->updateActive() && disableWhenInactive) {
      return true;
    }
  }
  return false;
}

CError* CUIParamUpdateHandler::checkUIParamActivity() {
  const bool was = uiParamActive;
  bool active = true;
  for (const auto& node : slots) {
    const CSlot& slot = node.value;
    if (!slot.required)
      continue;
    if ((slot.param == nullptr && !absentAllowed) || (slot.param != nullptr && !slot.param->updateActive())) {
      active = false;
      break;
    }
  }
  uiParamActive = active;
  if (disableWhenAbsent || disableWhenInactive) {
    CObject* object = dynamic_cast<CObject*>(this);
    if (auto* view = dynamic_cast<CViewBasePlacement*>(this))
      if (CError* error = view->setDisabled(computeDisabled(object)))
        return ORV_ERROR(error);
  }
  if (active != was)
    if (CError* error = uiParamActivityChanged(active))
      return ORV_ERROR(error);
  return nullptr;
}

CError* CUIParamUpdateHandler::handleUIParam(CUIParam* param, int32_t elementOffset, int32_t elementCount) {
  ORV_ASSERT_MAIN_THREAD();
  if (!hasSlots) {
    if (CError* error = uiParamValuesChanged(param, elementOffset, elementCount))
      return ORV_ERROR(error);
    return nullptr;
  }
  if (CError* error = checkUIParamActivity())
    return ORV_ERROR(error);
  if (!uiParamActive)
    return nullptr;
  for (const auto& node : slots) {
    if (node.value.param != param)
      continue;
    CSlotChange change;
    change.elementOffset = elementOffset;
    change.elementCount = elementCount;
    change.param = param;
    change.slot = node.key;
    if (CError* error = uiParamSlotChanged(change))
      return ORV_ERROR(error);
    return nullptr;
  }
  return nullptr;
}

} // namespace orv
