#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:value-list-manual": an ordered list of items for selectors, menus,
// control arrays and label rings. values holds each item's full entry and
// titles the text shown, the entry cut before the last "separator-char"
// when there is one. The plain list takes its items from its children
// (one "ui:textview-p" with a "content" each); the audio value list builds
// them from the audio side. "---" is the empty value, a title starting with
// "[N/A]" an item that cannot be chosen, "[IMG=is.button#HR:Action]" a
// separator row.
//
// A rebuild (updateValues) puts "---" first with "add-empty-value" and the
// manual items after it with "is-add-manual-items" (fixedCount counts
// them), then buildValues' items, cut to "max-capacity" items beyond the
// fixed ones; "values-changed" is sent only when the arrays changed.
// initChilds builds the list and sends "value-list-ready".
class CValueList : public CObject {
public:
  CValueList() noexcept = default;
  ~CValueList() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;

  // "max-capacity": a new limit rebuilds the list once it is built.
  [[nodiscard]] virtual CError* attrMaxCapacity(CAttrValue& value);
  // "update-values".
  [[nodiscard]] virtual CError* onUpdateValues();
  // Appends the built items: here the manual items, unless the rebuild
  // already took them ("is-add-manual-items").
  [[nodiscard]] virtual CError* buildValues(CStringArray& out);

  // Rebuilds the items; "values-changed" only on a change. On an error of
  // buildValues the arrays keep their content.
  [[nodiscard]] CError* updateValues();
  // titles and values both become a copy of list (no separator, empty
  // value or limit); then "values-changed".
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

  int32_t getFixedCount() const noexcept { return fixedCount; }
  int32_t getMaxCapacity() const noexcept { return maxCapacity; }
  const CString& getSeparator() const noexcept { return separator; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CStringArray titles;
  CStringArray values;

protected:
  int32_t fixedCount = 0;
  bool addEmptyValue = false;
  bool isAddManualItems = false;
  int32_t maxCapacity = 0;
  CString separator;
};

} // namespace orv
