#pragma once

#include <cstdint>

#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace orv {

class CObject;

// Tag -> {create function, class record}, the list of every class record made
// for it, and the default record of plain objects and roots. Filled once at
// start-up (CObject::registerCreators) and only read afterwards, without a
// lock. The process-wide instance is freed at unload; objects must not
// consult their records after that.
class CCreatorRegistry {
public:
  using CreateFunction = CObject* (*)();

  struct CCreator {
    CreateFunction create = nullptr;
    CClassInfo* info = nullptr;
  };

  CCreatorRegistry();
  CCreatorRegistry(const CCreatorRegistry&) = delete;
  CCreatorRegistry& operator=(const CCreatorRegistry&) = delete;
  ~CCreatorRegistry() = default;

  static CCreatorRegistry& instance();

  // A new empty record, kept in the list until the registry is cleared.
  CClassInfo* newClassInfo();
  // Enters the tag; false (and nothing changes) when it is already registered.
  bool insert(const CString& tag, CreateFunction create, CClassInfo* info);
  // The creator of the tag, or null.
  const CCreator* lookup(const CString& tag) const noexcept;
  // Holds "release-child-bridged" and no attribute handlers.
  CClassInfo* defaultClassInfo() noexcept { return &mDefault; }

  int32_t count() const noexcept { return mCreators.count(); }
  int32_t classInfoCount() const noexcept { return mClassInfos.count(); }
  const CMap<CString, CCreator>& creators() const noexcept { return mCreators; }

  // Forgets every tag and frees the records (tests). No object made from
  // them may use its class tables afterwards.
  void clear();

private:
  void resetDefault();

  // Declared in the order they are built; destruction frees the record
  // list, then the tags, then the default record.
  CClassInfo mDefault;
  CMap<CString, CCreator> mCreators;
  CPtrArray<CClassInfo> mClassInfos;
};

} // namespace orv
