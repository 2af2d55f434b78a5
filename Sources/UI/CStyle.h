#pragma once

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:style" (object "ui.style"): drawing switches that follow the global
// interface settings. "ui-shadows" and "ui-spotlight" (given by expansion
// from "ui.global-data") set "is-shadow-hidden" and "is-global-light-hidden"
// to their negation; "ui-flat-meters" is read as it is. Views read the
// attributes or the fields.
class CStyle : public CObject {
public:
  [[nodiscard]] virtual CError* onAttrOverlayGradientOpacity(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrIsShadowHidden(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrIsGlobalLightHidden(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrUiFlatMeters(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrUiShadows(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrUiSpotlight(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  double overlayGradientOpacity = 0.0;
  bool isShadowHidden = false;
  bool isGlobalLightHidden = false;
  bool isFlatMeters = false;

private:
  // Stores the negation of value in the attribute name (handler run at once).
  [[nodiscard]] CError* setNegated(const char* name, CAttrValue& value);
};

} // namespace orv
