#pragma once

#include <cstdint>

#include "UI/CDynListObject.h"

namespace orv {

class CClassInfo;
class CStringArray;

// "ui:dynlist-whats-new": the product's history of changes, from the
// children "whatsnew*" of the shared root (newest first, attributes
// "version" and "date", paragraphs of "content" children). Every list id
// gives the same rows: a bold version and date line per entry, a bulleted
// line per paragraph, and a separator row between entries.
class CDynListWhatsNew : public CDynListObject {
public:
  CDynListWhatsNew() noexcept = default;
  ~CDynListWhatsNew() override = default;

  void getListItems(int32_t listId, CStringArray& out) override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);
};

} // namespace orv
