#include "UI/Controls/CSimpleSlider.h"

#include "Core/CClassInfo.h"
#include "UI/AttrReaders.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CSimpleSlider::attrUiStyleShadowHidden(CAttrValue& value) {
  shadowHidden = readAttrBool(value);
  invalidate();
  return nullptr;
}

CObject* CSimpleSlider::create() {
  return CControlCreator<CSimpleSlider>::create();
}

void CSimpleSlider::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "ui-style-shadow-hidden", CSimpleSlider, attrUiStyleShadowHidden);
}

} // namespace orv
