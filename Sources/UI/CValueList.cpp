#include "UI/CValueList.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CMarkupScanner.h"

namespace orv {

namespace {

constexpr char kUnavailable[] = "[N/A]";
constexpr char kEmptyValue[] = "---";

bool sameItems(const CStringArray& a, const CStringArray& b) noexcept {
  if (a.count() != b.count())
    return false;
  for (int32_t i = 0; i < a.count(); ++i)
    if (*a[i] != *b[i])
      return false;
  return true;
}

} // namespace

bool CValueList::isMarkedUnavailable(const CString& title) noexcept {
  return title.length() >= kUnavailableLength && title.mid(0, kUnavailableLength) == kUnavailable;
}

CError* CValueList::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  addEmptyValue = getAttrBool("add-empty-value");
  isAddManualItems = getAttrBool("is-add-manual-items");
  separator = getAttrString("separator-char");
  return nullptr;
}

CError* CValueList::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  if (CError* err = sendEvent(CString("value-list-ready"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueList::attrMaxCapacity(CAttrValue& value) {
  int32_t capacity = 0;
  if (!value.getInt(capacity))
    capacity = 0;
  if (capacity == maxCapacity)
    return nullptr;
  maxCapacity = capacity;
  // Before initChilds the first build is still to come.
  if (getState() < 3)
    return nullptr;
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueList::onUpdateValues() {
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueList::buildValues(CStringArray& out) {
  if (!isAddManualItems)
    collectParagraphs(this, out);
  return nullptr;
}

CError* CValueList::updateValues() {
  CStringArray built;
  if (addEmptyValue)
    built.add(kEmptyValue);
  if (isAddManualItems)
    collectParagraphs(this, built);
  fixedCount = built.count();
  if (CError* err = buildValues(built))
    return ORV_ERROR(err, getFullName());
  if (maxCapacity > 0 && int64_t(maxCapacity) + fixedCount < built.count())
    built.setCount(maxCapacity + fixedCount);
  CStringArray entries(built);
  if (!separator.isEmpty()) {
    for (int32_t i = 0; i < built.count(); ++i) {
      CString& item = *built[i];
      const int32_t at = item.findLast(separator);
      if (at >= 0)
        item = item.mid(0, at);
    }
  }
  if (sameItems(built, titles) && sameItems(entries, values))
    return nullptr;
  titles = static_cast<CStringArray&&>(built);
  values = static_cast<CStringArray&&>(entries);
  if (CError* err = sendEvent(CString("values-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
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
  ORV_BIND_ATTR(info, "max-capacity", CValueList, attrMaxCapacity);
  ORV_BIND_EVENT(info, "update-values", CValueList, onUpdateValues);
}

} // namespace orv
