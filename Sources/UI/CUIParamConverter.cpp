#include "UI/CUIParamConverter.h"

#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CUIParam.h"

namespace orv {

CUIParamConverter::~CUIParamConverter() = default;

CObject* CUIParamConverter::create() { return new CUIParamConverter(); }

void CUIParamConverter::registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

CError* CUIParamConverter::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isIgnoreNegative = getAttrBool("is-ignore-negative");
  isInteger = getAttrBool("is-integer");
  return nullptr;
}

CError* CUIParamConverter::uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t) {
  ORV_ASSERT_MAIN_THREAD();
  CObject* target = nullptr;
  if (CError* error = findObjectByAttr(target, "target", true))
    return ORV_ERROR(error, getFullName());
  const double v = param->getPlainValue(elementOffset, -1)[0];
  const CString attr(getAttrString("attr"));
  CError* error = nullptr;
  if (isInteger) {
    const int64_t n = int64_t(CAudioParamConverter::round32(v)) + getAttrInt("incr");
    if (isIgnoreNegative && n < 0)
      return nullptr;
    error = target->setAttrInt(attr, int32_t(n), true);
  } else {
    error = target->setAttrDouble(attr, v + getAttrDouble("incr"), true);
  }
  return error != nullptr ? ORV_ERROR(error, getFullName()) : nullptr;
}

} // namespace orv
