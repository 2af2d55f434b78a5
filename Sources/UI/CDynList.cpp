#include "UI/CDynList.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

int32_t CDynList::getParentItemIndex(int32_t listId) {
  (void)listId;
  return -1;
}

int32_t CDynList::getActiveItemIndex(int32_t listId) {
  (void)listId;
  return -1;
}

CError* CDynList::getItemInfo(int32_t listId, int32_t index, CAttrMap& info) {
  (void)listId;
  (void)index;
  info.clear();
  return nullptr;
}

int32_t CDynList::getChildListId(int32_t listId, int32_t index) {
  (void)index;
  return listId == -1 ? 0 : -1;
}

void CDynList::refreshList(int32_t listId) {
  CStringArray scratch;
  produceList(listId, scratch);
}

void CDynList::produceList(int32_t listId, CStringArray& out) {
  clearListCache(listId);
  getListItems(listId, out);
  (void)itemCache[listId];
}

const CDynList::CItemRecord* CDynList::findRecord(int32_t listId, int32_t index) {
  if (!hasListCache(listId))
    refreshList(listId);
  auto* list = itemCache.find(listId);
  if (list == nullptr)
    return nullptr;
  auto* item = list->value.find(index);
  return item != nullptr ? &item->value : nullptr;
}

bool CDynList::isItemDisabled(int32_t listId, int32_t index) {
  const CItemRecord* r = findRecord(listId, index);
  return r != nullptr && r->disabled;
}

int32_t CDynList::getItemValue(int32_t listId, int32_t index) {
  const CItemRecord* r = findRecord(listId, index);
  return r != nullptr ? r->value : -1;
}

CString CDynList::getItemTitle(int32_t listId, int32_t index) {
  CStringArray items;
  getListItems(listId, items);
  return index >= 0 && index < items.count() ? *items[index] : CString();
}

void CDynList::setItemRecord(int32_t listId, int32_t index, int32_t value, bool disabled) {
  CItemRecord& r = itemCache[listId][index];
  r.value = value;
  r.disabled = disabled;
}

void CDynList::clearListCache(int32_t listId) noexcept {
  itemCache.remove(listId);
}

void CDynList::clearCache() noexcept {
  itemCache.clear();
}

} // namespace orv
