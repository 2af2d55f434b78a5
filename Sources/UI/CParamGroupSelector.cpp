#include "UI/CParamGroupSelector.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

namespace orv {

namespace {

const char* const kUpdateGroupCount = "update-group-count";

} // namespace

CParamGroupSelector::~CParamGroupSelector() {
  clientTarget.reset();
  activeGroupsTarget.reset();
}

CObject* CParamGroupSelector::create() { return new CParamGroupSelector(); }

void CParamGroupSelector::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "group-index", CParamGroupSelector, onGroupIndex);
  ORV_BIND_EVENT(info, kUpdateGroupCount, CParamGroupSelector, onUpdateGroupCount);
}

CError* CParamGroupSelector::init() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  disableWhenAbsent = false;
  groupParamSlot = addUIParamSlot(CString(".ui-param-group"), true);
  announcedGroup = -1;
  clientTarget.init(this, emptyString, emptyString, nullptr, CString("interface-client"));
  clientTarget.isRequired = true;
  clientTarget.listenEvent(CString(kUpdateGroupCount), CString(kUpdateGroupCount));
  activeGroupsTarget.init(this, emptyString, CString(kUpdateGroupCount), nullptr, CString("active-groups-list"));
  activeGroupsTarget.listenEvent(CString("values-changed"), CString(kUpdateGroupCount));
  return nullptr;
}

CError* CParamGroupSelector::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  // A path that names nothing is logged once, here.
  if (!activeGroupsTarget.getPath().isEmpty()) {
    activeGroupsTarget.isRequired = true;
    activeGroupsTarget.get();
    activeGroupsTarget.isRequired = false;
  }
  if (CError* error = sendEvent(CString("group-selector-ready"), false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CValueList* CParamGroupSelector::activeGroupsList() {
  if (activeGroupsTarget.getPath().isEmpty())
    return nullptr;
  return activeGroupsTarget.get();
}

CUIParam* CParamGroupSelector::groupParam() {
  if (!hasUIParamSlots() || !isUIParamActive())
    return nullptr;
  return getSlotParam(groupParamSlot);
}

int32_t CParamGroupSelector::groupOfEntry(const CString& text) {
  const int32_t at = text.findLast(CString(";"), -1);
  if (at < 0)
    return 0;
  bool ok = false;
  const int32_t number = text.mid(at + 1, -1).toInt(0, &ok);
  return (ok ? number : 0) - 1;
}

CString CParamGroupSelector::titleOfEntry(const CString& text) {
  const int32_t at = text.findLast(CString(";"), -1);
  return at < 0 ? text : text.mid(0, at);
}

int32_t CParamGroupSelector::getActiveGroup() {
  int32_t g = 0;
  if (CUIParam* param = groupParam()) {
    g = CAudioParamConverter::round32(param->getPlainValue(0, -1)[0]);
  } else {
    g = groupIndex;
    if (g < 0)
      return g;
  }
  CValueList* list = activeGroupsList();
  if (list == nullptr || list->titles.count() == 0)
    return g;
  int32_t first = -1;
  for (int32_t i = 0; i < list->titles.count(); ++i) {
    const int32_t entry = groupOfEntry(*list->titles[i]);
    if (entry < 0)
      continue;
    if (entry == g)
      return g;
    if (first < 0)
      first = entry;
  }
  return first >= 0 ? first : 0;
}

void CParamGroupSelector::getActiveGroups(CArray<int32_t>& out) {
  out.clear();
  CValueList* list = activeGroupsList();
  if (list == nullptr)
    return;
  for (int32_t i = 0; i < list->titles.count(); ++i) {
    const int32_t entry = groupOfEntry(*list->titles[i]);
    if (entry < 0)
      continue;
    bool seen = false;
    for (int32_t g : out)
      seen = seen || g == entry;
    if (!seen)
      out.add(entry);
  }
}

CError* CParamGroupSelector::setGroupIndex(int32_t index) {
  ORV_ASSERT_MAIN_THREAD();
  if (CUIParam* param = groupParam()) {
    CElementRecord record;
    record[0] = index;
    param->setPlainValue(0, -1, record);
    return nullptr;
  }
  groupIndex = index;
  if (CError* error = announceGroup())
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamGroupSelector::announceGroup() {
  const int32_t g = getActiveGroup();
  if (g == announcedGroup)
    return nullptr;
  announcedGroup = g;
  CAttrMap data;
  data.entry(CString("index")).setInt(g);
  if (CError* error = sendEventWithData(CString("group-change"), data, false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamGroupSelector::onGroupIndex(CAttrValue& value) {
  int32_t index = 0;
  value.getInt(index);
  return setGroupIndex(index);
}

CError* CParamGroupSelector::onUpdateGroupCount() { return announceGroup(); }

CError* CParamGroupSelector::uiParamSlotChanged(const CSlotChange&) { return announceGroup(); }

} // namespace orv
