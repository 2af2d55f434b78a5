#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/EmbeddedResourceRow.h"

namespace orv {

// The names of the embedded resources and where their bytes are. Filled once
// during start-up on the loading thread, read without a lock afterwards. The
// map owns its keys, never the bytes.
class CResourceRegistry {
public:
  struct CEntry {
    const uint8_t* data; // the item's first byte, behind its count
    int32_t size;
  };
  using CResourceMap = CMap<CString, CEntry>;

  // Enters every row of table up to its end row by name; a later row with
  // an existing name replaces the earlier entry. Rows whose count does not
  // fit an int32 are skipped. Returns the number of rows entered.
  static int32_t registerTable(const EmbeddedResourceRow* table) noexcept;

  // The entry of exactly that name (case-sensitive), or null.
  static const CEntry* find(const CString& name) noexcept;

  // Forgets every entry.
  static void clear() noexcept;

  // The registry itself, created on first use and destroyed at unload.
  static CResourceMap& resourceMap() noexcept;
};

} // namespace orv
