#include "Audio/CAudioParamDataItemRaw.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

CAudioParamDataItemRaw::~CAudioParamDataItemRaw() = default;

CAudioParamDataItem* CAudioParamDataItemRaw::clone() const {
  return new CAudioParamDataItemRaw(*this);
}

CError* CAudioParamDataItemRaw::save(COutputStream& out) const noexcept {
  if (CError* err = out.writeBlob(bytes))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioParamDataItemRaw::load(CInputStream& in) noexcept {
  if (CError* err = in.readBlob(bytes))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
