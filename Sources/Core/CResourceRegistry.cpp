#include "Core/CResourceRegistry.h"

#include <cstring>

namespace orv {

CResourceRegistry::CResourceMap& CResourceRegistry::resourceMap() noexcept {
  static CResourceMap map;
  return map;
}

int32_t CResourceRegistry::registerTable(const EmbeddedResourceRow* table) noexcept {
  if (table == nullptr)
    return 0;
  CResourceMap& map = resourceMap();
  int32_t entered = 0;
  for (const EmbeddedResourceRow* row = table; row->blob != nullptr; ++row) {
    const uint8_t* blob = reinterpret_cast<const uint8_t*>(row->blob);
    const uint32_t count = uint32_t(blob[0]) | uint32_t(blob[1]) << 8 | uint32_t(blob[2]) << 16 |
                           uint32_t(blob[3]) << 24;
    if (count > uint32_t(INT32_MAX))
      continue;
    CEntry& entry = map[CString(row->name ? row->name : "")];
    entry.data = blob + 4;
    entry.size = int32_t(count);
    ++entered;
  }
  return entered;
}

const CResourceRegistry::CEntry* CResourceRegistry::find(const CString& name) noexcept {
  const CResourceMap::CNode* node = resourceMap().find(name);
  return node ? &node->value : nullptr;
}

void CResourceRegistry::clear() noexcept {
  resourceMap().clear();
}

} // namespace orv
