#include "UI/Controls/CLastCheckDate.h"

#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CLastCheckDate::onCheckPerformed() {
  return nullptr;
}

CObject* CLastCheckDate::create() {
  return CControlCreator<CLastCheckDate>::create();
}

void CLastCheckDate::registerEvents(CClassInfo* info) {
  CTextView::registerEvents(info);
  ORV_BIND_EVENT(info, "check", CLastCheckDate, onCheckPerformed);
}

} // namespace orv
