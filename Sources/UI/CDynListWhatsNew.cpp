#include "UI/CDynListWhatsNew.h"

#include "Core/CClassInfo.h"
#include "Core/CStringArray.h"

namespace orv {

void CDynListWhatsNew::getListItems(int32_t listId, CStringArray& out) {
  (void)listId;
  out.clear();
  const CObject* root = getSharedRoot();
  if (root == nullptr)
    return;
  static const CString kPattern("whatsnew*");
  bool first = true;
  for (int32_t i = 0; i < root->getChildCount(); ++i) {
    const CObject* entry = root->getChild(i);
    if (!entry->getShortName().matchesWildcard(kPattern))
      continue;
    // Between entries only: the list never opens with a separator.
    if (!first)
      out.add("[IMG=is.button#HR:Action]");
    first = false;
    CString heading("[B]Version ");
    heading += entry->getAttrString("version");
    heading += ", ";
    heading += entry->getAttrString("date");
    heading += "[/B]";
    out.add(heading);
    for (int32_t p = 0; p < entry->getChildCount(); ++p) {
      const CObject* paragraph = entry->getChild(p);
      for (int32_t q = 0; q < paragraph->getChildCount(); ++q)
        out.add(CString("[IMG=is.button#DynListCircle:ListItemMarker] ", paragraph->getChild(q)->getAttrString("value")));
    }
  }
}

CObject* CDynListWhatsNew::create() {
  return new CDynListWhatsNew();
}

void CDynListWhatsNew::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
