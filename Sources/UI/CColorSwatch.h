#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:color-swatch": maps colour indices to palette colour names, from the
// attribute "colors" = "Name0;Name1;...".
class CColorSwatch : public CObject {
public:
  // The name at index; the empty text for an index the swatch does not hold.
  const CString& nameAt(int32_t index) const noexcept;
  int32_t count() const noexcept { return names.count(); }

  [[nodiscard]] virtual CError* onAttrColors(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CStringArray names;
};

} // namespace orv
