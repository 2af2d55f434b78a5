#include "UI/AttrReaders.h"

#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"

namespace orv {

bool readAttrBool(CAttrValue& value) noexcept {
  bool b = false;
  return value.getBool(b) && b;
}

CError* readAttrFinite(CAttrValue& value, double& out, const char* name, const CString& context) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v)) {
    CString text;
    value.getText(text);
    return ORV_ERROR(nullptr, context, "@orvstr_AttrReaders_readAttrFinite_Bad Invalid value '%1' of '%2'.", text,
                     CString(name));
  }
  out = v;
  return nullptr;
}

int32_t readEventInt(const CAttrMap& data, const char* name, int32_t fallback) noexcept {
  CAttrValue* value = data.findValue(name);
  int32_t out = fallback;
  if (value == nullptr || !value->getInt(out))
    return fallback;
  return out;
}

double readEventReal(const CAttrMap& data, const char* name, double fallback) noexcept {
  CAttrValue* value = data.findValue(name);
  double out = 0.0;
  if (value == nullptr || !value->getReal(out) || !std::isfinite(out))
    return fallback;
  return out;
}

bool readEventBool(const CAttrMap& data, const char* name) noexcept {
  CAttrValue* value = data.findValue(name);
  bool out = false;
  return value != nullptr && value->getBool(out) && out;
}

} // namespace orv
