#include "UI/CDynListValueList.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/CValueList.h"

namespace orv {

CDynListValueList::~CDynListValueList() {
  valueList.reset();
}

CError* CDynListValueList::init() {
  if (CError* err = CDynListObject::init())
    return ORV_ERROR(err, getFullName());
  valueList.listenEvent(CString("values-changed"), CString("values-changed"));
  valueList.init(this, emptyString, CString("values-changed"), nullptr, CString("value-list"));
  valueList.isRequired = true;
  return nullptr;
}

CError* CDynListValueList::onValuesChanged() {
  if (CError* err = notifyUpdated())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CDynListValueList::getListItems(int32_t listId, CStringArray& out) {
  CValueList* list = valueList.get();
  if (list == nullptr)
    return;
  const CString& separator = list->getSeparator();
  for (int32_t i = 0; i < list->values.count(); ++i) {
    const CString& entry = *list->values[i];
    const int32_t at = separator.isEmpty() ? -1 : entry.findLast(separator);
    int32_t value = i;
    if (at >= 0) {
      bool ok = false;
      const int32_t number = entry.mid(at + separator.length()).toInt(0, &ok);
      if (ok)
        value = number;
      out.add(entry.mid(0, at));
    } else {
      out.add(entry);
    }
    setItemRecord(listId, i, value, false);
  }
}

CObject* CDynListValueList::create() {
  return new CDynListValueList();
}

void CDynListValueList::registerEvents(CClassInfo* info) {
  CDynListObject::registerEvents(info);
  ORV_BIND_EVENT(info, "values-changed", CDynListValueList, onValuesChanged);
}

CError* bindDynListByAttr(CObject* owner, CTarget<CDynListObject*>& reference, const CString& attrName,
                          const CString& eventName, bool required) {
  const CString path(owner->getAttrString(attrName));
  CObject* named = path.isEmpty() ? nullptr : owner->findObject(path);
  if (auto* list = dynamic_cast<CValueList*>(named)) {
    static const CString kAdapterName("dynlist-value-list");
    CObject* adapter = owner->findChild(kAdapterName);
    // The adapter of an earlier binding to another list goes: its value
    // list is bound for good at its init.
    if (adapter != nullptr && adapter->getAttrString("value-list") != list->getFullName()) {
      adapter->destroy();
      adapter = nullptr;
    }
    if (adapter == nullptr) {
      CAttrMap attrs;
      attrs.setFromString(CString("value-list"), list->getFullName());
      if (CError* err = owner->createChild(adapter, owner->getAttrString("dynlist-value-list-tag"), kAdapterName,
                                           false, &attrs, nullptr))
        return ORV_ERROR(err, owner->getFullName());
    }
    reference.init(owner, adapter->getFullName(), eventName, nullptr, emptyString);
  } else {
    reference.init(owner, emptyString, eventName, nullptr, attrName);
  }
  reference.isRequired = required;
  if (reference.get() == nullptr && required)
    return ORV_ERROR(nullptr, owner->getFullName(),
                     "@orvstr_CControlArray_init_NoTag Name attribute '%1' refers to invalid dynamic/value list '%2' "
                     "(in '%3').",
                     attrName, path, owner->getFullName());
  if (!eventName.isEmpty())
    reference.listenEvent(CString("dynamic-list-updated"), eventName);
  return nullptr;
}

} // namespace orv
