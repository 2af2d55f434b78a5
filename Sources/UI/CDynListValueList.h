#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CDynListObject.h"

namespace orv {

class CClassInfo;
class CError;
class CStringArray;
class CValueList;

// "ui:dynlist-value-list": the items of the value list named by "value-list"
// as a dynamic list. Every list id gives the same items: the text before
// the last separator of each entry, valued by the number after it (the
// item's index when it is none or there is no separator). A change of the
// value list, or another one found, empties the cache and sends
// "dynamic-list-updated".
class CDynListValueList : public CDynListObject {
public:
  CDynListValueList() noexcept = default;
  ~CDynListValueList() override;

  [[nodiscard]] CError* init() override;
  // "values-changed" of the value list.
  [[nodiscard]] virtual CError* onValuesChanged();
  void getListItems(int32_t listId, CStringArray& out) override;

  CValueList* getValueList() { return valueList.get(); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CTarget<CValueList*> valueList;
};

// Binds reference to the dynamic list that owner's attribute attrName
// names. A value list in its place gets an adapter: owner's child
// "dynlist-value-list", made from the tag in its attribute
// "dynlist-value-list-tag" (run-time templates allowed). The target's
// "dynamic-list-updated" reaches owner as eventName (when not empty). A
// required list that is not found is an error naming the attribute, the
// path and owner.
[[nodiscard]] CError* bindDynListByAttr(CObject* owner, CTarget<CDynListObject*>& reference, const CString& attrName,
                                        const CString& eventName, bool required);

} // namespace orv
