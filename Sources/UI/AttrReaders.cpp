#include "UI/AttrReaders.h"

#include <cmath>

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

} // namespace orv
