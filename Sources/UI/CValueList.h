#pragma once

#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:value-list-manual": a list of values and their titles for selectors
// and menus. So far the two arrays, setValues and the helpers that views use
// for list items.
class CValueList : public CObject {
public:
  // titles and values both become a copy of list; then "values-changed".
  [[nodiscard]] CError* setValues(const CStringArray& list);

  // True when the title starts with the unavailable mark "[N/A]", which is
  // kUnavailableLength characters long.
  static bool isMarkedUnavailable(const CString& title) noexcept;
  static constexpr int32_t kUnavailableLength = 5;
  // False for the separator row and for a title marked "[N/A]".
  static bool isSelectableListItem(const CString& title) noexcept;
  // Unavailable: "[N/A]" in front of a selectable title; available: the
  // prefix taken off. Other titles stay as they are.
  static void setTitleAvailability(CString& out, const CString& title, bool available);
  // Appends the paragraph texts among object's children: "content" children
  // add their "value", "ui:textview-br" a line break, and each
  // "ui:textview-p" adds its "content" and closes a paragraph, its own
  // children collected after it.
  static void collectParagraphs(const CObject* object, CStringArray& out);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CStringArray titles;
  CStringArray values;
};

} // namespace orv
