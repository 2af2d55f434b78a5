#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

class CAttrMap;
class CError;
class CObject;

// A class record's event table: event name -> handler. Entering a name again
// replaces its handler, so a derived class overrides its base.
class CEventMap {
public:
  using CPlainHandler = CError* (*)(CObject* object);
  using CDataHandler = CError* (*)(CObject* object, CAttrMap& data);

  struct CEntry {
    CPlainHandler plainHandler = nullptr; // null when the entry takes data
    CDataHandler dataHandler = nullptr;
    uint8_t takesData = 0;                // 1: dataHandler, 0: plainHandler
  };

  void addPlain(const CString& name, CPlainHandler handler) {
    mEntries[name] = CEntry{handler, nullptr, 0};
  }
  void addData(const CString& name, CDataHandler handler) {
    mEntries[name] = CEntry{nullptr, handler, 1};
  }
  // The entry of name, or null.
  const CEntry* find(const CString& name) const noexcept {
    auto* n = mEntries.find(name);
    return n ? &n->value : nullptr;
  }
  const CEntry* find(const char* name) const noexcept {
    auto* n = mEntries.find(name);
    return n ? &n->value : nullptr;
  }
  int32_t count() const noexcept { return mEntries.count(); }
  const CMap<CString, CEntry>& entries() const noexcept { return mEntries; }
  void clear() noexcept { mEntries.clear(); }

private:
  CMap<CString, CEntry> mEntries;
};

} // namespace orv
