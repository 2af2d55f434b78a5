#include "UI/CStyle.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"

namespace orv {

CError* CStyle::onAttrOverlayGradientOpacity(CAttrValue& value) {
  return readAttrFinite(value, overlayGradientOpacity, "overlay-gradient-opacity", getFullName());
}
CError* CStyle::onAttrIsShadowHidden(CAttrValue& value) {
  isShadowHidden = readAttrBool(value);
  return nullptr;
}
CError* CStyle::onAttrIsGlobalLightHidden(CAttrValue& value) {
  isGlobalLightHidden = readAttrBool(value);
  return nullptr;
}
CError* CStyle::onAttrUiFlatMeters(CAttrValue& value) {
  isFlatMeters = readAttrBool(value);
  return nullptr;
}

CError* CStyle::setNegated(const char* name, CAttrValue& value) {
  CAttrValue negated;
  negated.setBool(!readAttrBool(value));
  if (CError* err = setAttrValue(CString(name), negated, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}
CError* CStyle::onAttrUiShadows(CAttrValue& value) {
  return setNegated("is-shadow-hidden", value);
}
CError* CStyle::onAttrUiSpotlight(CAttrValue& value) {
  return setNegated("is-global-light-hidden", value);
}

CObject* CStyle::create() {
  return new CStyle();
}

void CStyle::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "overlay-gradient-opacity", CStyle, onAttrOverlayGradientOpacity);
  ORV_BIND_ATTR(info, "is-shadow-hidden", CStyle, onAttrIsShadowHidden);
  ORV_BIND_ATTR(info, "is-global-light-hidden", CStyle, onAttrIsGlobalLightHidden);
  ORV_BIND_ATTR(info, "ui-flat-meters", CStyle, onAttrUiFlatMeters);
  ORV_BIND_ATTR(info, "ui-shadows", CStyle, onAttrUiShadows);
  ORV_BIND_ATTR(info, "ui-spotlight", CStyle, onAttrUiSpotlight);
}

} // namespace orv
