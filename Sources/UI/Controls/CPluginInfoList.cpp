#include "UI/Controls/CPluginInfoList.h"

#include "Core/CClassInfo.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CPluginInfoList::onSelNext() {
  return nullptr;
}

CError* CPluginInfoList::onSelPrev() {
  return nullptr;
}

CObject* CPluginInfoList::create() {
  return CControlCreator<CPluginInfoList>::create();
}

void CPluginInfoList::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_EVENT(info, "sel-next", CPluginInfoList, onSelNext);
  ORV_BIND_EVENT(info, "sel-prev", CPluginInfoList, onSelPrev);
}

} // namespace orv
