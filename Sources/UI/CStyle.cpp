#include "UI/CStyle.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

namespace {

bool readBool(CAttrValue& value) noexcept {
  bool b = false;
  return value.getBool(b) && b;
}

} // namespace

CError* CStyle::onAttrOverlayGradientOpacity(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v)) {
    CString text;
    value.getText(text);
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CStyle_onAttrOverlayGradientOpacity_Bad Invalid value '%1' of '%2'.", text,
                     CString("overlay-gradient-opacity"));
  }
  overlayGradientOpacity = v;
  return nullptr;
}
CError* CStyle::onAttrIsShadowHidden(CAttrValue& value) {
  isShadowHidden = readBool(value);
  return nullptr;
}
CError* CStyle::onAttrIsGlobalLightHidden(CAttrValue& value) {
  isGlobalLightHidden = readBool(value);
  return nullptr;
}
CError* CStyle::onAttrUiFlatMeters(CAttrValue& value) {
  isFlatMeters = readBool(value);
  return nullptr;
}

CError* CStyle::setNegated(const char* name, CAttrValue& value) {
  CAttrValue negated;
  negated.setBool(!readBool(value));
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
