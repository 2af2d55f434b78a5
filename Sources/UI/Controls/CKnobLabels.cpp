#include "UI/Controls/CKnobLabels.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

CError* CKnobLabels::showLabels() {
  ready = true;
  return nullptr;
}

CError* CKnobLabels::onScaleValuesChange() { return nullptr; }

CObject* CKnobLabels::create() { return new CKnobLabels(); }

void CKnobLabels::registerEvents(CClassInfo* info) {
  CPicture::registerEvents(info);
  ORV_BIND_EVENT(info, "scale-values-change", CKnobLabels, onScaleValuesChange);
}

} // namespace orv
