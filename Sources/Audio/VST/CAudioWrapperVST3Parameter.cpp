#include "Audio/VST/CAudioWrapperVST3Parameter.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioExtParam.h"
#include "Core/CString.h"

namespace orv::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

bool isBypass(const CString& name) noexcept {
  return name == "Bypass";
}

} // namespace

void CAudioWrapperVST3Parameter::copyText(const CString& text, TChar* out, int32 size) noexcept {
  if (out == nullptr || size <= 0)
    return;
  int32 n = std::min(text.length(), size - 1);
  for (int32 i = 0; i < n; ++i)
    out[i] = TChar(text.charAt(i) & 0xFFu);
  out[n] = 0;
}

CAudioWrapperVST3Parameter::CAudioWrapperVST3Parameter(CAudioExtParam* extParam, ParamID id) : extParam(extParam) {
  const bool bypass = isBypass(extParam->getExtName());
  info.id = id;
  copyText(extParam->getExtName(), info.title, 128);
  info.shortTitle[0] = 0;
  copyText(extParam->getUnitLabel(), info.units, 128);
  info.stepCount = bypass ? 1 : 0;
  info.defaultNormalizedValue = std::clamp(extParam->getDefaultNormalized(), 0.0, 1.0);
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate | (bypass ? ParameterInfo::kIsBypass : 0);
  const double now = extParam->getNormalized();
  valueNormalized = std::isfinite(now) ? std::clamp(now, 0.0, 1.0) : info.defaultNormalizedValue;
  value.store(valueNormalized, std::memory_order_release);
}

bool CAudioWrapperVST3Parameter::setNormalized(ParamValue v) {
  if (!std::isfinite(v))
    return false;
  v = std::clamp(v, 0.0, 1.0);
  if (v == value.load(std::memory_order_acquire))
    return false;
  value.store(v, std::memory_order_release);
  changed();
  return true;
}

bool CAudioWrapperVST3Parameter::deferNormalized(ParamValue v) noexcept {
  if (!std::isfinite(v))
    return false;
  v = std::clamp(v, 0.0, 1.0);
  if (v == value.load(std::memory_order_acquire))
    return false;
  value.store(v, std::memory_order_release);
  redefer();
  return true;
}

void CAudioWrapperVST3Parameter::redefer() noexcept {
  deferred.store(true, std::memory_order_release);
  if (waitingFlag != nullptr)
    waitingFlag->store(true, std::memory_order_release);
}

void CAudioWrapperVST3Parameter::storeNormalized(ParamValue v) noexcept {
  if (std::isfinite(v))
    value.store(std::clamp(v, 0.0, 1.0), std::memory_order_release);
}

void CAudioWrapperVST3Parameter::changed(int32 message) {
  extParam->setNormalized(getValue());
  Parameter::changed(message);
}

void CAudioWrapperVST3Parameter::toString(ParamValue v, String128 out) const {
  copyText(extParam->formatNormalized(v), out, 128);
}

bool CAudioWrapperVST3Parameter::fromString(const TChar* text, ParamValue& v) const {
  uint32_t units[129];
  int32 n = 0;
  for (; text != nullptr && n < 128 && text[n] != 0; ++n)
    units[n] = uint32_t(uint16(text[n]));
  units[n] = 0;
  CString parsed;
  parsed.setWide(units);
  v = extParam->parseNormalized(parsed);
  return true;
}

} // namespace orv::vst
