#include "Audio/CAudioModule.h"

#include "Audio/CAudioChannel.h"
#include "Audio/CAudioParamStorage.h"

namespace orv {

CAudioModule::~CAudioModule() = default;

const CAudioParamAllocDef::CSlot& CAudioModule::unbound() noexcept {
  static const CAudioParamAllocDef::CSlot kUnbound = [] {
    CAudioParamAllocDef::CSlot s;
    s.values = &CAudioParamAllocDef::emptyStorage();
    return s;
  }();
  return kUnbound;
}

double CAudioModule::valueOf(const CParamSlot& slot, int32_t group, int32_t element, double fallback) noexcept {
  const CAudioParamStorage* s = slot.binding != nullptr ? slot.binding->values : nullptr;
  if (s == nullptr)
    return fallback;
  const int32_t g = s->isSingleGroup ? 0 : group;
  const int32_t e = s->isSingleElement ? 0 : element;
  if (e >= 0 && e < s->getElementCount(g))
    return s->getGroup(g)[int64_t(e) * s->elementSize];
  const double* d = s->getDefaultElement(e);
  return d != nullptr ? *d : fallback;
}

bool CAudioModule::hasValue(const CParamSlot& slot) noexcept {
  const CAudioParamStorage* s = slot.binding != nullptr ? slot.binding->values : nullptr;
  return s != nullptr && (s->getGroupCount() > 0 || s->getDefaultsCount() > 0);
}

} // namespace orv
