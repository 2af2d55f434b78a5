#include "Audio/CAudioParamDataItemString.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

CAudioParamDataItemString::~CAudioParamDataItemString() = default;

CAudioParamDataItem* CAudioParamDataItemString::clone() const {
  return new CAudioParamDataItemString(*this);
}

CError* CAudioParamDataItemString::save(COutputStream& out) const noexcept {
  if (CError* err = out.writeString(text))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioParamDataItemString::load(CInputStream& in) noexcept {
  if (CError* err = in.readString(text))
    return ORV_ERROR(err);
  if (text.length() == 1 && text.charAt(0) == ' ')
    text.setLength(0, false);
  return nullptr;
}

} // namespace orv
