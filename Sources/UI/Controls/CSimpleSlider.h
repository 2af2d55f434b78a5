#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CPreparedImage.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CGlobalSettings;
class CMultiChangeDisplay;

// "ui:simple-slider": a slider drawn from its image set;
// "ui-style-shadow-hidden" hides its shadow.
class CSimpleSlider : public CView, public CUIParamUpdateHandler {
public:
  static constexpr int32_t kImageCount = 6;

  CSimpleSlider() noexcept = default;
  ~CSimpleSlider() override = default;

  // The value as a bool (false when it does not convert); redraws the view.
  [[nodiscard]] virtual CError* attrUiStyleShadowHidden(CAttrValue& value);

  bool isShadowHidden() const noexcept { return shadowHidden; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CPreparedImage images[kImageCount];
  CTarget<CGlobalSettings*> globalSettings;
  CTarget<CMultiChangeDisplay*> multiChangeDisplay;
  bool shadowHidden = false;
};

} // namespace orv
