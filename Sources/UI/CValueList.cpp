#include "UI/CValueList.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CMarkupScanner.h"

namespace orv {

namespace {

constexpr char kUnavailable[] = "[N/A]";

} // namespace

bool CValueList::isMarkedUnavailable(const CString& title) noexcept {
  return title.length() >= kUnavailableLength && title.mid(0, kUnavailableLength) == kUnavailable;
}

CError* CValueList::setValues(const CStringArray& list) {
  titles = list;
  values = list;
  if (CError* err = sendEvent(CString("values-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CValueList::isSelectableListItem(const CString& title) noexcept {
  return title != CMarkupScanner::kSeparator && !isMarkedUnavailable(title);
}

void CValueList::setTitleAvailability(CString& out, const CString& title, bool available) {
  if (!available)
    out = isSelectableListItem(title) ? CString(kUnavailable, title) : title;
  else
    out = isMarkedUnavailable(title) ? title.mid(kUnavailableLength) : title;
}

void CValueList::collectParagraphs(const CObject* object, CStringArray& out) {
  CString text;
  for (int32_t i = 0; i < object->getChildCount(); ++i) {
    const CObject* child = object->getChild(i);
    const CString& tag = child->getTag();
    if (tag == "content") {
      text += child->getAttrString("value");
    } else if (tag == "ui:textview-br") {
      text += "[BR]";
    } else if (tag == "ui:textview-p") {
      text += child->getAttrString("content");
      if (!text.isEmpty()) {
        out.add(text);
        text = CString();
      }
      collectParagraphs(child, out);
    }
  }
  if (!text.isEmpty())
    out.add(text);
}

CObject* CValueList::create() {
  return new CValueList();
}

void CValueList::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
