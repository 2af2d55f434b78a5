#include "UI/CColorSwatch.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

const CString& CColorSwatch::nameAt(int32_t index) const noexcept {
  return index >= 0 && index < names.count() ? *names[index] : emptyString;
}

CError* CColorSwatch::onAttrColors(CAttrValue& value) {
  CString text;
  value.getText(text);
  names.clear();
  if (text.isEmpty())
    return nullptr;
  int32_t start = 0;
  for (int32_t i = 0; i <= text.length(); ++i) {
    if (i < text.length() && text.charAt(i) != ';')
      continue;
    CString name;
    name.appendRange(text, start, i - start);
    names.add(name);
    start = i + 1;
  }
  return nullptr;
}

CObject* CColorSwatch::create() {
  return new CColorSwatch();
}

void CColorSwatch::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "colors", CColorSwatch, onAttrColors);
}

} // namespace orv
