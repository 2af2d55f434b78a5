#include "UI/CMinMax.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace orv {

namespace {

bool sameValue(double a, double b) noexcept {
  return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

double displayOf(CUIParam& param) { return param.normToDisplay(0, param.getNormValue(0, -1)[0]); }

} // namespace

CMinMax::~CMinMax() = default;

CObject* CMinMax::create() { return new CMinMax(); }

void CMinMax::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "min", CMinMax, onMin);
  ORV_BIND_ATTR(info, "max", CMinMax, onMax);
  ORV_BIND_ATTR(info, "scale-power", CMinMax, onScalePower);
}

CError* CMinMax::init() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isLog = getAttrBool("is-log");
  return nullptr;
}

CError* CMinMax::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  if (CError* error = sendEvent(CString("min-max-ready"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CMinMax::uiParamRegistered(CUIParam* param) {
  const CString name = param->getShortName();
  if (name == CString("ui-param-min"))
    minParam = param;
  else if (name == CString("ui-param-max"))
    maxParam = param;
  else if (name == CString("ui-param-param-min-max"))
    rangeParam = param;
}

void CMinMax::setActive(CUIParam* param, bool value) {
  if (param == nullptr)
    return;
  if (param == minParam)
    isMinParamActive = value;
  else if (param == maxParam)
    isMaxParamActive = value;
  else if (param == rangeParam)
    isRangeParamActive = value;
  else
    return;
  logAndRelease(recompute());
}

void CMinMax::uiParamActivated(CUIParam* param) { setActive(param, true); }

void CMinMax::uiParamDeactivated(CUIParam* param) { setActive(param, false); }

CError* CMinMax::uiParamValuesChanged(CUIParam*, int32_t, int32_t) {
  if (CError* error = recompute())
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CMinMax::recompute() {
  double lo = 0.0;
  double hi = 0.0;
  if (rangeParam != nullptr) {
    // A local or shared value has no range to convert.
    CParamBridge* bridge = rangeParam->getBridge();
    if (isRangeParamActive && bridge != nullptr) {
      lo = bridge->normToDisplay(0, 0.0);
      hi = bridge->normToDisplay(0, 1.0);
    }
  } else {
    if (minParam == nullptr || maxParam == nullptr)
      return nullptr;
    if (isMinParamActive && isMaxParamActive) {
      lo = displayOf(*minParam);
      hi = displayOf(*maxParam);
    }
  }
  if (sameValue(lo, minValue) && sameValue(hi, maxValue))
    return nullptr;
  minValue = lo;
  maxValue = hi;
  return announce();
}

CError* CMinMax::announce() {
  if (CError* error = sendEvent(CString("min-max-update"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CMinMax::store(double& field, CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v))
    v = 0.0;
  if (sameValue(v, field))
    return nullptr;
  field = v;
  return announce();
}

CError* CMinMax::onMin(CAttrValue& value) { return store(minValue, value); }

CError* CMinMax::onMax(CAttrValue& value) { return store(maxValue, value); }

CError* CMinMax::onScalePower(CAttrValue& value) { return store(scalePower, value); }

} // namespace orv
