#pragma once

#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:value-list-manual": a list of values and their titles for selectors
// and menus. Only the part that the palette and other fillers use exists so
// far: the two arrays and setValues.
class CValueList : public CObject {
public:
  // titles and values both become a copy of list; then "values-changed".
  [[nodiscard]] CError* setValues(const CStringArray& list);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CStringArray titles;
  CStringArray values;
};

} // namespace orv
