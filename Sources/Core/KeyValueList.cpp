#include "Core/KeyValueList.h"

#include "Core/CStringArray.h"

namespace orv {

void parseKeyValueList(CMap<CString, CString>& map, const char* text) {
  map.clear();
  if (text == nullptr)
    return;
  const CString source(text);
  CStringArray entries;
  source.split(entries, ';', true, false);
  CStringArray parts;
  for (const CString* entry : entries) {
    entry->split(parts, '=', false, true);
    if (parts.isEmpty())
      continue;
    map[*parts[0]] = parts.count() > 1 ? *parts[1] : emptyString;
  }
}

} // namespace orv
