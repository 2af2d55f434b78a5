#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

class CAttrMap;
class CError;
class CStringArray;

// A source of item lists that views ask for by integer list id, as a second
// base of the source. The lists form a tree: an item of one list may open a
// child list. While a source produces a list's items it records each item's
// value and disabled flag in the cache, which readers use until the list is
// produced again or the cache is emptied.
class CDynList : public CCheckedObject {
public:
  struct CItemRecord {
    int32_t value = -1;
    bool disabled = false;
  };

  CDynList() noexcept = default;
  CDynList(const CDynList&) = delete;
  CDynList& operator=(const CDynList&) = delete;
  virtual ~CDynList() = default;

  // The item of the parent list under which the list opens; -1 here.
  virtual int32_t getParentItemIndex(int32_t listId);
  // The item of the list that stands for the current choice; -1 here.
  virtual int32_t getActiveItemIndex(int32_t listId);
  // Extra information on one item; here the map is only emptied.
  [[nodiscard]] virtual CError* getItemInfo(int32_t listId, int32_t index, CAttrMap& info);
  // The list that opens under the item; here list id -1 (the root's parent)
  // gives list 0 and anything else -1 (no child list).
  virtual int32_t getChildListId(int32_t listId, int32_t index);
  // Appends the list's item texts to out and records their items.
  virtual void getListItems(int32_t listId, CStringArray& out) = 0;
  // Fills the cache of the list (the texts are dropped).
  virtual void refreshList(int32_t listId);
  // The list's items produced anew into out, its records with them; the
  // cache then has an entry for the list even when the source records none.
  void produceList(int32_t listId, CStringArray& out);

  // Refresh first when the cache has no entry for the list; an item
  // without a record is not disabled and has the value -1.
  bool isItemDisabled(int32_t listId, int32_t index);
  int32_t getItemValue(int32_t listId, int32_t index);
  // From a fresh production; "" outside the list.
  CString getItemTitle(int32_t listId, int32_t index);

  // For the sources, while they produce items.
  void setItemRecord(int32_t listId, int32_t index, int32_t value, bool disabled);
  // Empties the records of one list.
  void clearListCache(int32_t listId) noexcept;
  void clearCache() noexcept;
  bool hasListCache(int32_t listId) const noexcept { return itemCache.find(listId) != nullptr; }

private:
  const CItemRecord* findRecord(int32_t listId, int32_t index);

  CMap<int32_t, CMap<int32_t, CItemRecord>> itemCache;
};

} // namespace orv
